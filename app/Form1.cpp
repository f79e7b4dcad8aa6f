// The main window: its layout, its texts and the Open button.
#include "app/Form1.h"

#include <commctrl.h>

#include <vector>

#include "app/globals.h"
#include "app/resource.h"

TForm1* Form1 = nullptr;

namespace {

const char kFormClass[] = "TForm1";
const char kCaption[] = "Cardferry v1.01";
// Outer bounds on the screen at 96 DPI.
const forms::TBounds kFormBounds = {241, 108, 482, 321};

const char kFileLabel[] = "File:";
const char kConvertCaption[] = "&Convert File";
const char kOpenCaption[] = "&Open";

// The instructions, line by line, blanks at the ends included.
const std::vector<std::string> kInstructions = {
    "1) Export contacts from Outlook 98 to a Windows CSV formatted file.",
    "2) Run Postvane as target user.",
    "3) Select Outlook export file.",
    "4) Click Convert.",
    "5) In Postvane Address Book, click \"File\" \"Open Book\" and ",
    "    choose the \"from Outlook\" book. Drag and drop to other books ",
    "    as desired.",
    "",
    "For questions or suggestions email support@cardferry.example",
    "This program is supported on an as available basis and is",
    "offered free of charge to users migrating to Postvane.",
};

// A double click on Convert is one click: its second press, which the button
// would take for another click, is dropped. A press made while a run worked
// and delivered after it does not push the button either, for its release
// may come only once the run is over and would click; a press of the mouse
// still gives the button the focus, as the user meant.
LRESULT CALLBACK OneClickPerPress(HWND button, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                  DWORD_PTR) {
  if (msg == WM_LBUTTONDBLCLK) return 0;
  if (forms::Application->DeliveringHeldInput()) {
    if (msg == WM_LBUTTONDOWN) {
      SetFocus(button);
      return 0;
    }
    if (msg == WM_KEYDOWN && wp == VK_SPACE) return 0;
  }
  return DefSubclassProc(button, msg, wp, lp);
}

}  // namespace

TForm1::TForm1() {
  Form1 = this;
  CreateForm(kFormClass, kCaption, kFormBounds);

  // The components in the order of the Tab key's round; the label takes no
  // part in it. Positions inside the client area, at 96 DPI.
  const struct {
    forms::TControl& control;
    forms::TBounds bounds;
    std::string text;
  } layout[] = {
      {Edit1, {40, 32, 345, 21}, ""},
      {Button1, {56, 248, 345, 25}, kConvertCaption},
      {BitBtn1, {392, 32, 65, 25}, kOpenCaption},
      {Memo1, {40, 64, 417, 169}, ""},
      {Label1, {16, 32, 19, 13}, kFileLabel},
  };
  for (const auto& item : layout) item.control.Create(*this, item.bounds, item.text);
  Memo1.SetLines(kInstructions);

  if (HBITMAP glyph = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDB_OPENGLYPH))) {
    BitBtn1.SetGlyph(glyph);
    DeleteObject(glyph);
  }
  SetWindowSubclass(Button1.Handle(), OneClickPerPress, 0, 0);
  Button1.OnClick = [this](forms::TControl* sender) { Button1Click(sender); };
  BitBtn1.OnClick = [this](forms::TControl* sender) { BitBtn1Click(sender); };
}

void TForm1::BitBtn1Click(forms::TControl* /*Sender*/) {
  if (running_) return;
  OpenDialog1.InitialDir = Program.ProgramDir;
  if (OpenDialog1.Execute(Handle())) Edit1.SetTextUtf8(OpenDialog1.FileNameUtf8);
}

// One click, one run: a click that reaches Convert while a run works (sent by
// another program while a call to the mail client is out) starts nothing,
// and nor does one made during the run and delivered after it. The rest of
// what was queued meanwhile, typing included, is delivered after the run.
void TForm1::Button1Click(forms::TControl* /*Sender*/) {
  if (running_ || forms::Application->DeliveringHeldInput()) return;
  struct RunScope {
    TForm1& form;
    explicit RunScope(TForm1& f) : form(f) {
      form.running_ = true;
      form.closeRequested_ = false;
      form.boxAnswered_ = false;
    }
    ~RunScope() {
      // A box is the last the run shows: what was queued after the user
      // answered it was made once the run was done, and stays queued.
      if (!form.boxAnswered_) forms::Application->HoldQueuedInput(form);
      // A run that asks the window to close ends the program: what was held
      // has nowhere to go, and the close comes first, as if queued first.
      if (form.closeRequested_) {
        forms::Application->ForgetHeldInput();
        form.Close();
      }
      form.running_ = false;
    }
  } scope(*this);
  RunConversion(*this, Program, Edit1.TextUtf8());
}

void TForm1::ShowStatus(const char* caption) { Button1.SetText(caption); }

void TForm1::SetBusy(Part part, bool busy) {
  const forms::TCursor cursor = busy ? forms::crHourGlass : forms::crDefault;
  switch (part) {
    case Part::kForm:
      SetCursor(cursor);
      break;
    case Part::kButton:
      Button1.SetCursor(cursor);
      break;
    case Part::kMemo:
      Memo1.SetCursor(cursor);
      break;
  }
}

// A box of the run is for news of the run: what was typed or clicked before
// it is meant for the window, and waits for the run's end.
void TForm1::ShowError(const std::string& message) {
  forms::Application->HoldQueuedInput(*this);
  forms::ShowErrorBox(message);
  boxAnswered_ = true;
}

void TForm1::ShowWarning(const std::string& message) {
  forms::Application->HoldQueuedInput(*this);
  forms::ShowWarningBox(message);
  boxAnswered_ = true;
}

// The close is asked for once the run has let go of the window.
void TForm1::RequestClose() { closeRequested_ = true; }
