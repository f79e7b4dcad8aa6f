// Start-up and shut-down of Cardferry.
#include <windows.h>

#include "app/Form1.h"
#include "app/globals.h"
#include "app/resource.h"
#include "platform/forms.h"

namespace {
const char kTitle[] = "Cardferry";
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int showCommand) {
  forms::Application->Initialize();  // COM for this thread; the outcome only remembered
  forms::Application->Title = kTitle;
  forms::Application->ShowCommand = showCommand;
  forms::Application->IconResource = CARDFERRY_ICON_NAME;
  try {
    new TForm1;  // the first form: the main window; it sets Form1
  } catch (...) {
    Form1 = nullptr;  // the half-made form is gone already
    forms::Application->HandleException();
  }
  forms::Application->Run();

  delete Form1;
  Form1 = nullptr;
  ReleaseModuleGlobals();
  forms::Application->Finalize();
  return 0;
}
