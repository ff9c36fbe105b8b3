// The account the order steps need: whether there is one to send, and the prompt the steps run
// when there is none or the server refused it, which a Cancel silences until the program closes.
#pragma once

namespace kadexa {

class TForm_MAIN;

// An ID and a password, and the person has not declined to give them.
bool Has_Account(const TForm_MAIN& f);
// The prompt of the order steps: asked only with an order server set and not after a Cancel;
// an answer that leaves the account missing or unchanged counts as a Cancel.
void Ask_Account(TForm_MAIN& f);

}  // namespace kadexa
