// The kinds of control: label, edit box, memo, buttons and the Open dialog.
#include "platform/forms.h"

#include <commctrl.h>
#include <commdlg.h>
#include <uxtheme.h>
#include <vssym32.h>

#include <algorithm>
#include <cctype>
#include <cwchar>

#include "platform/widetext.h"

namespace forms {

namespace {

// Between the picture and the caption of a button with a picture.
constexpr int kGlyphSpacing = 4;
// Room for a long path chosen in the Open dialog.
constexpr std::size_t kFileNameRoom = 32768;

// Turns the stored handle back into the image list it was made from.
HIMAGELIST ImageList(HANDLE h) { return static_cast<HIMAGELIST>(h); }

}  // namespace

// --- TLabel, TEdit, TMemo ---------------------------------------------------

void TLabel::CreateParams(TCreateParams& params) {
  params.WindowClass = "STATIC";
  // With SS_NOPREFIX an ampersand in the caption shows as written rather than underlining the next
  // letter.
  params.Style = SS_LEFT | SS_NOPREFIX;
}

// Sizes the label to its text on one line, measured in its own font with the same no-prefix rule;
// if no device context is given, it keeps its size.
void TLabel::AfterCreate() {
  std::string text = Text();
  HDC dc = GetDC(handle_);
  if (!dc) return;
  HFONT font = reinterpret_cast<HFONT>(SendMessageA(handle_, WM_GETFONT, 0, 0));
  HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
  RECT measured = {0, 0, 0, 0};
  DrawTextA(dc, text.c_str(), -1, &measured, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
  if (oldFont) SelectObject(dc, oldFont);
  ReleaseDC(handle_, dc);
  SetWindowPos(handle_, nullptr, 0, 0, measured.right - measured.left,
               measured.bottom - measured.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TEdit::CreateParams(TCreateParams& params) {
  params.WindowClass = "EDIT";
  params.Style = ES_LEFT | ES_AUTOHSCROLL;
  params.ExStyle = WS_EX_CLIENTEDGE;
  // A wide window holds text beyond the ANSI code page, which TextUtf8 and SetTextUtf8 need.
  params.Unicode = true;
}

// A limit of 0 lifts the edit control's default cap on length to the largest it allows.
void TEdit::AfterCreate() { SendMessageA(handle_, EM_LIMITTEXT, 0, 0); }

// Selects the whole text, as 0 to -1 means all of it.
void TEdit::TabbedInto() { SendMessageA(handle_, EM_SETSEL, 0, -1); }

std::string TEdit::TextUtf8() const {
  if (!handle_) return std::string();
  int length = GetWindowTextLengthW(handle_);
  // One more character holds the terminator; a negative count from GetWindowTextW is clamped, so
  // the result is then empty.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  int copied = GetWindowTextW(handle_, &text[0], length + 1);
  text.resize(static_cast<std::size_t>(std::max(copied, 0)));
  return platform::WideToUtf8(text);
}

void TEdit::SetTextUtf8(const std::string& text) {
  if (!handle_) return;
  SetWindowTextW(handle_, platform::WideFromUtf8(text).c_str());
  // Repaints at once rather than when the queue next gets to it.
  RedrawWindow(handle_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void TMemo::CreateParams(TCreateParams& params) {
  params.WindowClass = "EDIT";
  params.Style = ES_LEFT | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY;
  params.ExStyle = WS_EX_CLIENTEDGE;
}

void TMemo::AfterCreate() { SendMessageA(handle_, EM_LIMITTEXT, 0, 0); }

// Joined with CR LF, the break a multiline edit control shows; no break follows the last line, and
// no lines gives empty text.
void TMemo::SetLines(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += "\r\n";
    text += lines[i];
  }
  SetText(text);
}

// Read-only, yet it keeps the white of a text box rather than the grey of
// a disabled one.
HBRUSH TMemo::ControlColor(HDC dc) {
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(COLOR_WINDOW));
  // A brush from GetSysColorBrush belongs to the system and must not be deleted.
  return GetSysColorBrush(COLOR_WINDOW);
}

// --- TButton ----------------------------------------------------------------

void TButton::CreateParams(TCreateParams& params) {
  params.WindowClass = "BUTTON";
  params.Style = BS_PUSHBUTTON;
}

void TButton::Click() {
  // With no handler set, a click does nothing.
  if (OnClick) OnClick(this);
}

void TButton::Press() {
  if (!handle_) return;
  // Sends the notification the button itself would, so a Press takes the same path through the
  // parent's WM_COMMAND handling as a click with the mouse.
  SendMessageA(GetParent(handle_), WM_COMMAND,
               MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(handle_)), BN_CLICKED),
               reinterpret_cast<LPARAM>(handle_));
}

void TButton::Notify(WORD code) {
  if (code == BN_CLICKED) Click();
}

bool TButton::ClickOnAccessKey(char ch) {
  char key = AccessKey(Text());
  // Compared without case, so key 'o' matches ch 'O'; a caption for which AccessKey gives 0 never
  // matches.
  if (!key || std::toupper(static_cast<unsigned char>(key)) !=
                  std::toupper(static_cast<unsigned char>(ch))) {
    return false;
  }
  Press();
  return true;
}

// --- TBitBtn ----------------------------------------------------------------

TBitBtn::~TBitBtn() {
  if (glyphs_) ImageList_Destroy(ImageList(glyphs_));
}

void TBitBtn::CreateParams(TCreateParams& params) {
  params.WindowClass = "BUTTON";
  // Owner-drawn, so DrawItem paints the whole face.
  params.Style = BS_OWNERDRAW;
}

void TBitBtn::SetGlyph(HBITMAP glyphs) {
  if (glyphs_) ImageList_Destroy(ImageList(glyphs_));
  glyphs_ = nullptr;
  glyphSize_ = glyphCount_ = 0;
  BITMAP bm;
  // With no bitmap, or one with no height, the button keeps no image list and draws its caption
  // alone.
  if (!glyphs || !GetObjectA(glyphs, sizeof bm, &bm) || bm.bmHeight <= 0) return;

  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, glyphs);
  // The bottom-left pixel's colour is the one masked out as transparent.
  COLORREF transparent = GetPixel(dc, 0, bm.bmHeight - 1);
  SelectObject(dc, old);
  DeleteDC(dc);

  glyphSize_ = bm.bmHeight;
  // The strip is read as square pictures side by side. A 32 by 16 bitmap gives two 16-pixel
  // pictures, and one narrower than it is tall still counts as one.
  glyphCount_ = std::max(1L, bm.bmWidth / bm.bmHeight);
  HIMAGELIST list = ImageList_Create(glyphSize_, glyphSize_, ILC_COLOR24 | ILC_MASK, glyphCount_, 0);
  if (list && ImageList_AddMasked(list, glyphs, transparent) < 0) {
    ImageList_Destroy(list);
    list = nullptr;
  }
  glyphs_ = list;
  // If the image list could not be made or filled, the counts go to zero so DrawItem draws no
  // picture.
  if (!list) glyphSize_ = glyphCount_ = 0;
  if (handle_) InvalidateRect(handle_, nullptr, TRUE);
}

// The face, then the picture and the caption centred together, the picture
// on the left; pressed, both move down and right by one pixel. The face
// follows the visual style when the other buttons have one.
void TBitBtn::DrawItem(const DRAWITEMSTRUCT& item) {
  HDC dc = item.hDC;
  RECT face = item.rcItem;
  bool pressed = (item.itemState & ODS_SELECTED) != 0;
  bool disabled = (item.itemState & ODS_DISABLED) != 0;
  HTHEME theme = GetWindowTheme(handle_);
  if (theme) {
    // Disabled wins over pressed.
    int state = disabled ? PBS_DISABLED : pressed ? PBS_PRESSED : PBS_NORMAL;
    if (IsThemeBackgroundPartiallyTransparent(theme, BP_PUSHBUTTON, state)) {
      DrawThemeParentBackground(handle_, dc, &face);
    }
    DrawThemeBackground(theme, dc, BP_PUSHBUTTON, state, &face, nullptr);
  } else {
    DrawFrameControl(dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
  }

  std::string caption = Text();
  HFONT font = reinterpret_cast<HFONT>(SendMessageA(handle_, WM_GETFONT, 0, 0));
  HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
  RECT measured = {0, 0, 0, 0};
  DrawTextA(dc, caption.c_str(), -1, &measured, DT_SINGLELINE | DT_CALCRECT);
  int textWidth = measured.right - measured.left;
  int textHeight = measured.bottom - measured.top;

  int glyphWidth = glyphs_ ? glyphSize_ : 0;
  int spacing = glyphs_ && !caption.empty() ? kGlyphSpacing : 0;
  // Only the classic face moves when pressed; a themed face shows its own pressed look.
  int shift = pressed && !theme ? 1 : 0;
  // For a face 0 to 100 wide, a 16-pixel picture, spacing 4 and text 40 wide, the block is 60
  // wide: x = 20, the picture covers 20 to 36 and the text starts at 40.
  int x = (face.left + face.right - (glyphWidth + spacing + textWidth)) / 2 + shift;
  int middle = (face.top + face.bottom) / 2 + shift;

  if (glyphs_) {
    // The second picture of the strip, when there is one, stands for the disabled state.
    int index = disabled && glyphCount_ > 1 ? 1 : 0;
    ImageList_Draw(ImageList(glyphs_), index, dc, x, middle - glyphSize_ / 2, ILD_TRANSPARENT);
  }

  RECT text = {x + glyphWidth + spacing, middle - textHeight / 2, 0, 0};
  text.right = text.left + textWidth;
  text.bottom = text.top + textHeight;
  int oldMode = SetBkMode(dc, TRANSPARENT);
  // Hides the underline under the access key while keyboard cues are hidden.
  UINT prefix = (item.itemState & ODS_NOACCEL) ? DT_HIDEPREFIX : 0;
  if (disabled) {
    // DSS_DISABLED draws the caption in the system's greyed style.
    DrawStateA(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(caption.c_str()), 0, text.left,
               text.top, textWidth, textHeight, DST_PREFIXTEXT | DSS_DISABLED);
  } else {
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    DrawTextA(dc, caption.c_str(), -1, &text, DT_SINGLELINE | prefix);
  }
  SetBkMode(dc, oldMode);
  if (oldFont) SelectObject(dc, oldFont);

  if ((item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT)) {
    RECT focus = face;
    // The focus rectangle sits 4 pixels inside the face.
    InflateRect(&focus, -4, -4);
    DrawFocusRect(dc, &focus);
  }
}

// --- TOpenDialog ------------------------------------------------------------

bool TOpenDialog::Execute(HWND owner) {
  // The UTF-8 name wins when it is set; otherwise the ANSI name is widened.
  std::wstring proposed = FileNameUtf8.empty() ? platform::AnsiToWide(FileName)
                                               : platform::WideFromUtf8(FileNameUtf8);
  // At least kFileNameRoom characters, more when the proposed name is longer, always with room for
  // the terminator; the zero fill ends the proposed name.
  std::wstring file(std::max(kFileNameRoom, proposed.size() + 1), L'\0');
  std::copy(proposed.begin(), proposed.end(), file.begin());
  std::wstring initialDir = platform::AnsiToWide(InitialDir);

  OPENFILENAMEW ofn = OPENFILENAMEW();
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.hInstance = GetModuleHandleA(nullptr);
  ofn.lpstrFile = &file[0];
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrInitialDir = initialDir.empty() ? nullptr : initialDir.c_str();
  ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING;
  bool chosen;
  {
    // The nested loop lasts only while the dialog is open; its destructor wakes the main loop for
    // input held meanwhile.
    TApplication::NestedLoop dialog;
    chosen = GetOpenFileNameW(&ofn) != FALSE;
  }
  if (!chosen) return false;
  // The buffer is larger than the name, so it is cut at the first terminator.
  file.resize(std::wcslen(file.c_str()));
  FileNameUtf8 = platform::WideToUtf8(file);
  // Both name fields are set from the chosen file, so the UTF-8 and ANSI forms agree.
  FileName = platform::WideToAnsi(file);
  return true;
}

}  // namespace forms
