// The main window: its components, the Open button, and the Convert button
// that hands the conversion run its window.
#pragma once
#include <string>

#include "conversion/run.h"
#include "platform/forms.h"

class TForm1 : public forms::TForm, private RunWindow {
 public:
  TForm1();  // creates the window and its components from the layout

  forms::TOpenDialog OpenDialog1;
  forms::TEdit Edit1;      // the file name box
  forms::TButton Button1;  // Convert; its caption is the status line
  forms::TLabel Label1;
  forms::TBitBtn BitBtn1;  // Open
  forms::TMemo Memo1;      // the instructions

  void BitBtn1Click(forms::TControl* Sender);
  void Button1Click(forms::TControl* Sender);

 private:
  // True while a conversion run works: the buttons start nothing then.
  bool running_ = false;
  // The run asked the window to close; the run showed a box and the user
  // has answered it.
  bool closeRequested_ = false;
  bool boxAnswered_ = false;

  // What the conversion run shows, through the window.
  void ShowStatus(const char* caption) override;
  void SetBusy(Part part, bool busy) override;
  void ShowError(const std::string& message) override;
  void ShowWarning(const std::string& message) override;
  void RequestClose() override;
};

extern TForm1* Form1;
