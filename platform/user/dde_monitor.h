// The trace of every DDE conversation, whoever holds it: USER sees each DDE message go by, so
// no server or client writes these lines itself.
//
//   message                              seen                     line
//   WM_DDE_INITIATE sent (to all or one)  when the call returns   initiate ... -> none, if
//                                                                 nobody answered
//   WM_DDE_ACK sent back during it        the first answer        initiate ... -> server
//   WM_DDE_EXECUTE posted                 its command block       (kept until answered)
//   WM_DDE_ACK with that block            from the server         execute "TEXT" -> ack / nack
//   WM_DDE_TERMINATE in a conversation    the first of the pair,  terminate
//                                         taken by its partner
//
// The names of an initiate are its atoms', or for a null atom (any name) the server's answer's.
#pragma once

#include "user/current.h"
#include "win16/user.h"

#include <string>
#include <vector>

namespace user {

class DdeMonitor {
  public:
    // Around a WM_DDE_INITIATE sent by client (wParam) with the names in lParam.
    void initiate_begins(HWND client, LPARAM names);
    void initiate_ends();
    // Every DDE message sent or posted, before it is delivered, and a posted one again when
    // its window's task takes it from the queue.
    void sent(HWND to, UINT message, WPARAM wParam, LPARAM lParam);
    void posted(HWND to, UINT message, WPARAM wParam, LPARAM lParam);
    void taken(const MSG& msg);

  private:
    struct Initiate {
        HWND client = 0;
        ATOM application = 0;
        ATOM topic = 0;
        bool answered = false;
    };
    struct Conversation {
        HWND client = 0;
        HWND server = 0;
        bool between(HWND a, HWND b) const {
            return (client == a && server == b) || (client == b && server == a);
        }
    };
    struct Command {
        HWND client = 0;
        HWND server = 0;
        HGLOBAL block = 0;
        std::string text;
    };

    void acknowledged(HWND to, WPARAM from, LPARAM lParam);

    std::vector<Initiate> m_initiates; // an initiate may be sent while another is under way
    std::vector<Conversation> m_conversations;
    std::vector<Command> m_commands;
};

inline DdeMonitor& dde_monitor() {
    return Current<DdeMonitor>::get();
}

} // namespace user
