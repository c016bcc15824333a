/*
 * Follows DDE messages between windows and traces each conversation's opening, commands and end.
 * An initiate is bracketed by initiate_begins and initiate_ends; an acknowledgement sent to its
 * client in between opens a conversation, and an initiate without one is traced as unanswered.
 * Posted execute commands wait in a list until the matching acknowledgement arrives, and only then
 * are they traced, with the outcome. A terminate counts when it is taken from the queue, closing
 * the conversation and dropping its waiting commands.
 */
#include "user/dde_monitor.h"

#include "kernel/trace.h"
#include "win16/kernel.h"

#include <algorithm>

namespace user {

namespace {

std::string atom_name(ATOM atom) {
    char buffer[256] = "";
    if (atom != 0)
        GlobalGetAtomName(atom, buffer, sizeof buffer);
    return buffer;
}

// The command text of a block, never read past the block's end; empty for a handle that is
// no block.
std::string block_text(HGLOBAL block) {
    const char* text = block ? static_cast<const char*>(GlobalLock(block)) : nullptr;
    if (!text)
        return {};
    const DWORD size = GlobalSize(block);
    DWORD length = 0;
    // The text may lack a terminator, and the block may be larger than the text, so the copy stops
    // at whichever end comes first.
    while (length < size && text[length] != '\0')
        ++length;
    std::string copy(text, length);
    GlobalUnlock(block);
    return copy;
}

constexpr WORD ack_positive = 0x8000;

} // namespace

void DdeMonitor::initiate_begins(HWND client, LPARAM names) {
    // Initiates form a stack: one can begin while another is still being sent, and answers are
    // matched to the innermost.
    m_initiates.push_back(Initiate{client, LOWORD(names), HIWORD(names), false});
}

void DdeMonitor::initiate_ends() {
    if (m_initiates.empty())
        return;
    const Initiate initiate = m_initiates.back();
    m_initiates.pop_back();
    // An answered initiate was already traced by sent() when its first acknowledgement came.
    if (!initiate.answered)
        kernel::trace::dde_initiate(atom_name(initiate.application), atom_name(initiate.topic),
                                    false);
}

void DdeMonitor::sent(HWND to, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_DDE_ACK)
        return;
    // While the client's initiate is open, an acknowledgement sent to it is a server's answer, not
    // the reply to a command. Several servers may answer: each adds a conversation, but only the
    // first is traced.
    if (!m_initiates.empty() && m_initiates.back().client == to) {
        Initiate& initiate = m_initiates.back();
        const HWND server = wParam;
        m_conversations.push_back(Conversation{to, server});
        if (!initiate.answered) {
            initiate.answered = true;
            // An atom of 0 in the initiate asks for any application or topic, so the name is then
            // taken from the server's answer.
            const ATOM application = initiate.application ? initiate.application : LOWORD(lParam);
            const ATOM topic = initiate.topic ? initiate.topic : HIWORD(lParam);
            kernel::trace::dde_initiate(atom_name(application), atom_name(topic), true);
        }
        return;
    }
    acknowledged(to, wParam, lParam);
}

void DdeMonitor::posted(HWND to, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DDE_EXECUTE:
        // The text is copied at once because the block may be gone when the acknowledgement comes;
        // the handle is kept only to match the two.
        m_commands.push_back(Command{wParam, to, HIWORD(lParam), block_text(HIWORD(lParam))});
        break;
    case WM_DDE_ACK:
        acknowledged(to, wParam, lParam);
        break;
    default:
        break;
    }
}

void DdeMonitor::taken(const MSG& msg) {
    if (msg.message != WM_DDE_TERMINATE)
        return;
    const HWND to = msg.hwnd;
    const HWND from = static_cast<HWND>(msg.wParam);
    auto open = std::find_if(m_conversations.begin(), m_conversations.end(),
                             [&](const Conversation& c) { return c.between(to, from); });
    if (open == m_conversations.end())
        return; // the partner's answer to a terminate already traced
    m_conversations.erase(open);
    // Commands still waiting are dropped in both directions, so a later acknowledgement that
    // reuses a block handle cannot match a dead one.
    std::erase_if(m_commands, [&](const Command& c) {
        return (c.client == to && c.server == from) || (c.client == from && c.server == to);
    });
    kernel::trace::dde_terminate();
}

void DdeMonitor::acknowledged(HWND to, WPARAM from, LPARAM lParam) {
    const HGLOBAL block = HIWORD(lParam);
    auto command = std::find_if(m_commands.begin(), m_commands.end(), [&](const Command& c) {
        return c.client == to && c.server == from && c.block == block;
    });
    if (command == m_commands.end())
        return;
    // The text is moved out first, because erase destroys the entry that command points to.
    const std::string text = std::move(command->text);
    m_commands.erase(command);
    kernel::trace::dde_execute(text, (LOWORD(lParam) & ack_positive) != 0);
}

} // namespace user
