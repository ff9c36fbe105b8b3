// The order server as the order steps reach it: one GET through the window's client on the
// order worker, the network status it leaves, and the messages of the steps.
#pragma once

#include <optional>
#include <string>

#include "core/download/order_requests.h"
#include "core/download/order_worker.h"

namespace kadexa {

class TForm_MAIN;

// The account the requests carry.
order::Account Order_Account(const TForm_MAIN& f);

// GET url on the order server; the body, or nullopt after a network error (no client, no
// server set, a transport failure, an error status, or the window closing). The loop turns
// while the server answers.
std::optional<std::string> Order_Server_Get(TForm_MAIN& f, const std::string& url);

// GET url on the order server without waiting; then takes the body (nullopt after a network
// error) on a later turn of the loop.
void Order_Server_Get_Later(TForm_MAIN& f, const std::string& url, OrderWorker::Then then);

// The window is closing: the request waited for ends at once as a network error, and no new
// one is sent except the slot reset at close.
void Order_Requests_Cancel(TForm_MAIN& f);

// The slot reset at close, sent without waiting: the program's exit waits only briefly for it.
void Order_Reset_At_Close(TForm_MAIN& f);

// A notice of the order steps.
void Order_Message(TForm_MAIN& f, const std::string& text);

// The servers from the settings list.
void Load_Order_Settings(TForm_MAIN& f);

}  // namespace kadexa
