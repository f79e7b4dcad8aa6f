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
  // The time of the last message the error box's own loop took, when the
  // run showed one: input queued after it was made once the run had let go.
  bool boxShown_ = false;
  DWORD boxAnsweredAt_ = 0;

  // What the conversion run shows, through the window.
  void ShowStatus(const char* caption) override;
  void SetBusy(Part part, bool busy) override;
  void ShowError(const std::string& message) override;
  void ShowWarning(const std::string& message) override;
  void RequestClose() override;
};

extern TForm1* Form1;
