// The main window and the program's logic, as methods of one form class.
#pragma once
#include <string>

#include "platform/forms.h"

class TForm1 : public forms::TForm {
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
  void DelEmbCRLF();
  void PostToPV();
  void GetFields(std::string& line);
  void ImportOutlook();
};

extern TForm1* Form1;
