// The Open button and its file dialog, answered from a second thread as a
// user would answer it, and the file name box it fills.
#include <gtest/gtest.h>
#include <windows.h>

#include <commdlg.h>

#include <filesystem>
#include <fstream>

#include "tests/window/boxwatcher.h"
#include "tests/window/dialoguser.h"
#include "tests/window/formfixture.h"
#include "platform/forms.h"

namespace windowtest {
namespace {

// A folder of its own with an export in it, removed afterwards.
class ExportFolder {
 public:
  ExportFolder() {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    char unique[MAX_PATH];
    GetTempFileNameA(temp, "cfo", 0, unique);
    DeleteFileA(unique);
    path_ = unique;
    CreateDirectoryA(path_.c_str(), nullptr);
    for (const char* name : {"contacts.csv", "other.csv"}) {
      HANDLE f = CreateFileA(File(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
      CloseHandle(f);
    }
  }
  ~ExportFolder() {
    DeleteFileA(File("contacts.csv").c_str());
    DeleteFileA(File("other.csv").c_str());
    RemoveDirectoryA(path_.c_str());
  }
  const std::string& Path() const { return path_; }
  std::string File(const char* name) const { return path_ + "\\" + name; }

 private:
  std::string path_;
};

void PressOpen(MainWindow& window) {
  SendMessageA(window.form().BitBtn1.Handle(), BM_CLICK, 0, 0);
  Pump();
}

TEST(OpenDialog, HasTheSystemTitleNoFilterAndNoReadOnlyBox) {
  MainWindow window;
  DialogUser user("");
  PressOpen(window);
  const SeenDialog& seen = user.Seen();
  ASSERT_TRUE(user.Found());
  EXPECT_EQ(seen.caption, "Open");
  EXPECT_EQ(seen.filters, 0);
  EXPECT_FALSE(seen.readOnlyShown);
  EXPECT_TRUE(seen.resizable);
}

TEST(OpenDialog, CancelKeepsTheTypedText) {
  MainWindow window;
  SetWindowTextA(window.form().Edit1.Handle(), "typed by hand.csv");
  DialogUser user("");
  PressOpen(window);
  ASSERT_TRUE(user.Found());
  EXPECT_EQ(WindowText(window.form().Edit1.Handle()), "typed by hand.csv");
}

// The chosen file's full path replaces the box's text; the next opening
// proposes that file, not what was typed since.
TEST(OpenDialog, ChoiceFillsTheBoxAndIsProposedAgain) {
  ExportFolder folder;
  MainWindow window;
  HWND edit = window.form().Edit1.Handle();
  SetWindowTextA(edit, "typed by hand.csv");
  {
    DialogUser user(folder.File("contacts.csv"));
    PressOpen(window);
    ASSERT_TRUE(user.Found());
  }
  EXPECT_EQ(LongPath(WindowText(edit)), LongPath(folder.File("contacts.csv")));
  EXPECT_EQ(WindowText(edit).find(':'), 1u) << "a full path: " << WindowText(edit);

  SetWindowTextA(edit, "C:\\elsewhere\\other.csv");
  DialogUser again("");
  PressOpen(window);
  const SeenDialog& seen = again.Seen();
  EXPECT_EQ(LongPath(seen.folder), LongPath(folder.Path()));
  EXPECT_EQ(seen.fileName, "contacts.csv");
  EXPECT_EQ(WindowText(edit), "C:\\elsewhere\\other.csv") << "cancelled: the box keeps its text";
}

// Before any run there is no program directory: the dialog opens where the
// system opens a dialog that is given no folder.
TEST(OpenDialog, BeforeAnyRunOpensInTheSystemsDefaultFolder) {
  ExportFolder folder;
  SetCurrentDirectoryA(folder.Path().c_str());
  std::string systemDefault;
  {
    // The same dialog, asked for with no folder at all.
    DialogUser reference("");
    char file[MAX_PATH] = {};
    OPENFILENAMEA ofn = OPENFILENAMEA();
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING;
    GetOpenFileNameA(&ofn);
    systemDefault = reference.Seen().folder;
  }
  MainWindow window;
  DialogUser user("");
  PressOpen(window);
  ASSERT_TRUE(user.Found());
  EXPECT_EQ(LongPath(user.Seen().folder), LongPath(systemDefault));
}

// Folders outside the ANSI code page, one in another, with an export.
const char kCyrillic[] = "\xD0\x9A\xD0\xBE\xD0\xBD\xD1\x82\xD0\xB0\xD0\xBA\xD1\x82\xD1\x8B";  // Контакты
const char kJapanese[] = "\xE6\x97\xA5\xE6\x9C\xAC";                                      // 日本

TEST(OpenDialog, PicksAFileInAFolderOutsideTheAnsiCodePage) {
  namespace fs = std::filesystem;
  const std::string temp = testing::TempDir();
  const std::string top = temp + "cfo_" + kCyrillic;
  const std::string file = top + "\\" + kJapanese + "\\contacts.csv";
  std::error_code left;
  fs::remove_all(fs::u8path(top), left);
  ASSERT_TRUE(fs::create_directories(fs::u8path(top + "\\" + kJapanese)));
  { std::ofstream(fs::u8path(file)) << "x"; }

  forms::TOpenDialog dialog;
  dialog.FileNameUtf8 = file;  // proposed: the dialog opens in its folder
  {
    DialogUser user("contacts.csv");
    EXPECT_TRUE(dialog.Execute(nullptr));
    EXPECT_EQ(user.Seen().fileName, "contacts.csv");
  }
  EXPECT_EQ(dialog.FileNameUtf8, file);
  EXPECT_EQ(dialog.FileName, temp + "cfo_????????\\??\\contacts.csv") << "ANSI, as far as it goes";
  SetCurrentDirectoryA(temp.c_str());  // the dialog went into the folder
  std::error_code error;
  fs::remove_all(fs::u8path(top), error);
}

TEST(OpenDialog, InitialFolderIsGivenInAnsi) {
  const std::string folder = testing::TempDir() + "cfo_caf\xE9";  // "café" in ANSI
  CreateDirectoryA(folder.c_str(), nullptr);
  forms::TOpenDialog dialog;
  dialog.InitialDir = folder;
  DialogUser user("");
  EXPECT_FALSE(dialog.Execute(nullptr));
  EXPECT_EQ(LongPath(user.Seen().folder), LongPath(folder));
  RemoveDirectoryA(folder.c_str());
}

// The box holds a path whatever its characters, typed through the message
// loop or set by the program; the ANSI text stays as it was.
TEST(FileNameBox, HoldsAnyUnicodeText) {
  MainWindow window;
  forms::TEdit& edit = window.form().Edit1;
  const std::string path = std::string("C:\\") + kCyrillic + "\\" + kJapanese + "\\contacts.csv";
  edit.SetTextUtf8(path);
  EXPECT_EQ(edit.TextUtf8(), path);

  edit.SetTextUtf8("");
  SetFocus(edit.Handle());
  // "Ж", "日" and a character beyond the first plane, as two halves.
  for (WPARAM unit : {0x0416, 0x65E5, 0xD83D, 0xDE00}) PostMessageW(edit.Handle(), WM_CHAR, unit, 1);
  Pump();
  EXPECT_EQ(edit.TextUtf8(), "\xD0\x96\xE6\x97\xA5\xF0\x9F\x98\x80");

  edit.SetTextUtf8("caf\xC3\xA9.csv");
  EXPECT_EQ(edit.Text(), "caf\xE9.csv");
  edit.SetText("caf\xE9.csv");
  EXPECT_EQ(edit.TextUtf8(), "caf\xC3\xA9.csv");
}

}  // namespace
}  // namespace windowtest
