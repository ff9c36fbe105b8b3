// The order server as the order steps reach it: one GET through the main thread's client,
// the network status it leaves, and the messages of the steps.
#pragma once

#include <optional>
#include <string>

#include "core/download/order_requests.h"

namespace kadexa {

class TForm_MAIN;

// The account the requests carry.
order::Account Order_Account(const TForm_MAIN& f);

// GET url on the order server; the body, or nullopt after a network error (no client, no
// server set, a transport failure or an error status).
std::optional<std::string> Order_Server_Get(TForm_MAIN& f, const std::string& url);

// A notice of the order steps.
void Order_Message(TForm_MAIN& f, const std::string& text);

// The servers from the settings list.
void Load_Order_Settings(TForm_MAIN& f);

}  // namespace kadexa
