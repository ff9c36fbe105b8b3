// The layout steps form creation runs: the edition's title, filters, columns and step texts,
// and the customer edition's fit to the screen. Example: Apply_Edition_Layout(*this);
#pragma once

namespace kadexa {

class TForm_MAIN;

void Apply_Edition_Layout(TForm_MAIN& f);
void Apply_Screen_Size(TForm_MAIN& f);

}  // namespace kadexa
