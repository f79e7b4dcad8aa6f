#include "app/Form1.h"

void TForm1::Button1Click(forms::TControl*) {}
void TForm1::DelEmbCRLF() {}
void TForm1::ImportOutlook() {}
