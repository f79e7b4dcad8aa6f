/*
 * Fills the form's record fieldrec from one contact line, scanning it with the form's DirServer
 * setting.
 */
#include "app/Form1.h"
#include "export/contact.h"
#include "export/scanner.h"

void TForm1::GetFields(std::string& line) { ScanContactLine(line, fieldrec, DirServer); }
