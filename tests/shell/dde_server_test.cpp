// Program Manager in a session: a client program holds the DDE conversation with it as the
// installer does (initiate broadcast, posted commands, acknowledgements, terminate); the
// groups land on the machine, show in its window, and a double click starts an item.
#include "session_fixture.h"

#include "app/group_listing.h"
#include "app/modules.h"
#include "shell/group_store.h"
#include "shell/progman.h"
#include "standins.h"
#include "user/session.h"

#include <cstring>
#include <filesystem>
#include <sstream>

namespace {

using session_test::close_event;
using session_test::find_descendant;
using session_test::SessionFixture;
using session_test::start_event;

// One WM_DDE_ACK as it arrived. After an execute, the low word of lParam is the status and the
// high word the command block; after an initiate, both words are atoms. So status and commands
// mean something only for the answer to a WM_DDE_EXECUTE, while from holds for both.
struct Ack {
    HWND from;
    WORD status;
    HGLOBAL commands;
};

// What the client program saw; one client runs at a time.
struct ClientLog {
    // The client's whole side of the conversation, called by client_main once its window exists. A
    // test has to set it before DDETEST starts, as calling an empty std::function throws.
    std::function<void(HWND)> scenario;
    std::vector<Ack> acks;
    std::vector<HWND> terminates_from;
    // True only while initiate is inside its broadcast, which lets client_proc tell an answer sent
    // during the SendMessage from one that arrives later.
    bool sending = false;
    int acks_during_send = 0;
};
// Reached through a global because client_proc and client_main are plain functions with no place
// for a pointer to the fixture. SetUp points it at m_log and TearDown clears it; neither function
// checks for null, so the client may run only between the two.
ClientLog* g_log = nullptr;

// Only records what arrives. The waiting is done by initiate, execute and the scenarios, which
// watch the two lists grow.
LRESULT client_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DDE_ACK:
        g_log->acks.push_back({wParam, LOWORD(lParam), HIWORD(lParam)});
        // The bool adds 1 during a broadcast and 0 otherwise.
        g_log->acks_during_send += g_log->sending;
        return 0;
    case WM_DDE_TERMINATE:
        g_log->terminates_from.push_back(wParam);
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// Entry point of the DDETEST module. It has no message loop of its own: posted messages reach
// client_proc only while the scenario pumps them, and the program ends as soon as the scenario
// returns.
int client_main(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    WNDCLASS wc{};
    wc.lpfnWndProc = client_proc;
    wc.hInstance = instance;
    wc.lpszClassName = "DdeTestClient";
    RegisterClass(&wc);
    HWND window =
        CreateWindow("DdeTestClient", "Client", WS_POPUP, 0, 0, 10, 10, 0, 0, instance, nullptr);
    g_log->scenario(window);
    DestroyWindow(window);
    return 0;
}

// The partner that answered, 0 when none did.
HWND initiate(HWND client, const char* application, const char* topic) {
    // Atom 0 is the DDE wildcard, so a null application or topic asks for any.
    ATOM a = application ? GlobalAddAtom(application) : 0;
    ATOM t = topic ? GlobalAddAtom(topic) : 0;
    // The log keeps growing over the conversation, so the answer to this request is the first
    // entry from this index on, not the first of the list.
    const size_t before = g_log->acks.size();
    g_log->sending = true;
    // SendMessage returns only after the receivers have handled the broadcast, so a server that
    // answers from its handler is already in the log on the next line and no pumping is needed.
    SendMessage(HWND_BROADCAST, WM_DDE_INITIATE, client, MAKELPARAM(a, t));
    g_log->sending = false;
    // Balances the GlobalAddAtom above; global atoms are counted, and a skipped delete would leave
    // the name in the table.
    if (a)
        GlobalDeleteAtom(a);
    if (t)
        GlobalDeleteAtom(t);
    return g_log->acks.size() > before ? g_log->acks[before].from : 0;
}

// Dispatches messages until done() holds, but gives up after 1000 rounds so that a server that
// never answers fails the test and does not hang it. PeekMessage does not wait, so a round with an
// empty queue still counts. Callers have to check for themselves whether the condition came true.
void pump_until(const std::function<bool()>& done) {
    for (int i = 0; i < 1000 && !done(); ++i) {
        MSG msg;
        if (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
}

// The acknowledgement of one command, posted as the DDE client posts it.
std::optional<Ack> execute(HWND client, HWND server, const std::string& command) {
    // One byte more than the text for the closing zero, which the memcpy below copies along with
    // it.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, command.size() + 1);
    char* text = static_cast<char*>(GlobalLock(block));
    std::memcpy(text, command.c_str(), command.size() + 1);
    const size_t before = g_log->acks.size();
    // PostMessage returns before the server has read the block, so the block must stay allocated
    // until the acknowledgement is in. Only then, or when the pump gives up, is it unlocked and
    // freed here: the client owns it throughout.
    EXPECT_TRUE(PostMessage(server, WM_DDE_EXECUTE, client, MAKELPARAM(0, block)));
    pump_until([&] { return g_log->acks.size() > before; });
    GlobalUnlock(block);
    GlobalFree(block);
    if (g_log->acks.size() == before)
        return std::nullopt;
    // Copied out of the vector, which later acks may reallocate.
    Ack ack = g_log->acks[before];
    // The block is already freed; only the handle's value is compared.
    EXPECT_EQ(ack.commands, block) << "the ack hands back the command's block";
    return ack;
}

class DdeServerTest : public SessionFixture {
  protected:
    void SetUp() override {
        // The base class comes first, as the lines below work on the kernel and the disk it
        // provides.
        SessionFixture::SetUp();
        g_log = &m_log;
        m_kernel->modules().add(launcher::progman_module());
        for (kernel::ModuleImage& image : launcher::standin_modules())
            m_kernel->modules().add(image);
        kernel::ModuleImage client;
        // The same name stands at the end of the text put into DDETEST.EXE below; the two have to
        // agree for the file to start client_main.
        client.name = "DDETEST";
        client.entry = client_main;
        m_kernel->modules().add(client);
        put("C/WINDOWS/PROGMAN.EXE", "QUILLEX PROGRAM PROGMAN\r\n");
        put("C/DDETEST.EXE", "QUILLEX PROGRAM DDETEST\r\n");
        put("D/QLX.EXE", "QUILLEX PROGRAM QLX\r\n");
        // A plain document without the program line the others carry; one test relies on its being
        // refused as not a program.
        put("D/FREE/PC/README.WRI", "{\\rtf1 Instructions}\r\n");
    }
    void TearDown() override {
        // Cleared before the base class takes the session down, in the reverse of the order in
        // SetUp.
        g_log = nullptr;
        SessionFixture::TearDown();
    }

    // Runs Program Manager until the steps end; its exit code.
    std::optional<int> run_progman() {
        return m_session->run_module("PROGMAN", "C:\\WINDOWS\\PROGMAN.EXE");
    }
    // A step that closes Program Manager's window.
    void then_close_progman() {
        // The window is looked up when the step runs, since it does not exist yet while the test
        // queues its steps. The close is posted, not sent, so the step returns before it is
        // handled. A mouse move to the corner serves as the step's event because it changes
        // nothing the tests look at.
        then([] {
            PostMessage(progman::main_window(), WM_CLOSE, 0, 0);
            return std::optional<user::InputEvent>(
                user::mouse_event(user::InputKind::MouseMove, POINT{0, 0}));
        });
    }

    ClientLog m_log;
};

// Walks one conversation from the broadcast to the terminate and then checks it from four sides:
// the acks the client got, the windows on the screen, the trace and the files left on the disk.
TEST_F(DdeServerTest, ClientConversationCreatesTheGroupOnTheMachine) {
    HWND server = 0;
    std::optional<Ack> created, rejected, unparsed, no_block;
    m_log.scenario = [&](HWND client) {
        server = initiate(client, "PROGMAN", "PROGMAN");
        // The counter adds up over all broadcasts, so it is checked before the next initiate.
        EXPECT_EQ(m_log.acks_during_send, 1) << "the answer is sent during the broadcast";
        EXPECT_EQ(initiate(client, "progman", nullptr), server) << "names ignore case; null any";
        EXPECT_EQ(initiate(client, "PROGMAN", "OTHER"), 0) << "another topic is not answered";
        created = execute(client, server,
                          "[CreateGroup(\"Quillex\")][AddItem(D:\\QLX.EXE,Korvu Purchaser)]"
                          "[AddItem(D:\\FREE\\PC\\README.WRI,Instructions)][ShowGroup(Quillex,1)]");
        // Well formed but impossible, while the next string is cut off in the middle of its
        // argument. The two fail at different stages and must both come back as a refusal.
        rejected = execute(client, server, "[DeleteGroup(\"Nowhere\")]");
        unparsed = execute(client, server, "[CreateGroup(Half");
        const size_t before = m_log.acks.size();
        // Posted by hand because execute allocates a real block, and the point here is a handle
        // that has none behind it.
        PostMessage(server, WM_DDE_EXECUTE, client, MAKELPARAM(0, 0x7777));
        pump_until([&] { return m_log.acks.size() > before; });
        if (m_log.acks.size() > before)
            no_block = m_log.acks[before];
        PostMessage(server, WM_DDE_TERMINATE, client, 0);
        // The client waits for the server's own terminate before it returns, as its window is
        // destroyed right afterwards.
        pump_until([&] { return !m_log.terminates_from.empty(); });
    };
    // Picked up in a step while the windows exist; after run_progman there would be nothing left
    // to find.
    HWND group_window = 0, item_window = 0;
    then_event(start_event("C:\\DDETEST.EXE"));
    then([&] {
        group_window = find_descendant(progman::main_window(), "Quillex");
        item_window = find_descendant(group_window, "Korvu Purchaser");
        return std::optional<user::InputEvent>(
            user::mouse_event(user::InputKind::MouseMove, POINT{0, 0}));
    });
    then_close_progman();
    // run_progman gives an optional, so this also fails when there is no exit code at all.
    EXPECT_EQ(run_progman(), 0);

    EXPECT_NE(server, 0);
    // Stops here if an answer is missing, since the lines below read through the optionals.
    ASSERT_TRUE(created && rejected && unparsed);
    // 0x8000 is the fAck bit of a DDE status word, a positive acknowledgement; 0 is a negative
    // one.
    EXPECT_EQ(created->status, 0x8000);
    EXPECT_EQ(created->from, server);
    EXPECT_EQ(rejected->status, 0) << "a missing group is a negative acknowledgement";
    EXPECT_EQ(unparsed->status, 0);
    ASSERT_TRUE(no_block) << "a handle that is no block is answered too";
    EXPECT_EQ(no_block->status, 0);
    // Comparing the whole list also proves that the server terminates once and not twice.
    EXPECT_EQ(m_log.terminates_from, std::vector<HWND>{server}) << "the server terminates too";
    EXPECT_NE(group_window, 0) << "the group shows in Program Manager's window";
    EXPECT_NE(item_window, 0);

    // The trace escapes quotes and backslashes inside a string, and the C++ literal escapes them
    // again: a quote in the command is \" in the trace and three backslashes with a quote here.
    EXPECT_TRUE(traced("dde initiate \"PROGMAN\" \"PROGMAN\" -> server")) << trace_text();
    EXPECT_TRUE(traced("dde execute \"[DeleteGroup(\\\"Nowhere\\\")]\" -> nack")) << trace_text();
    EXPECT_TRUE(traced("dde execute \"[CreateGroup(\\\"Quillex\\\")][AddItem(D:\\\\QLX.EXE,Korvu "
                       "Purchaser)][AddItem(D:\\\\FREE\\\\PC\\\\README.WRI,Instructions)]"
                       "[ShowGroup(Quillex,1)]\" -> ack"))
        << trace_text();
    EXPECT_TRUE(traced("dde terminate")) << trace_text();

    EXPECT_TRUE(host_exists("C/WINDOWS/QUILLEX.GRP"));
    std::ostringstream listing;
    // Reads the groups back from the host directory after the session has ended, so it sees what
    // was saved and not what Program Manager held in memory.
    ASSERT_EQ(launcher::print_groups(m_dir.string(), listing), 0);
    EXPECT_EQ(listing.str(), "Quillex\n"
                             "\tKorvu Purchaser\tD:\\QLX.EXE\n"
                             "\tInstructions\tD:\\FREE\\PC\\README.WRI\n");
}

TEST_F(DdeServerTest, AChangeThatCannotBeSavedIsRefused) {
    // The file has to exist beforehand so that it can be made read-only; the save then fails on
    // PROGMAN.INI.
    put("C/WINDOWS/PROGMAN.INI", "[Groups]\r\n");
    std::filesystem::permissions(m_dir / "C/WINDOWS/PROGMAN.INI",
                                 std::filesystem::perms::owner_read);
    std::optional<Ack> created;
    m_log.scenario = [&](HWND client) {
        HWND server = initiate(client, "PROGMAN", "PROGMAN");
        created = execute(client, server, "[CreateGroup(\"Quillex\")]");
        PostMessage(server, WM_DDE_TERMINATE, client, 0);
        pump_until([&] { return !m_log.terminates_from.empty(); });
    };
    then_event(start_event("C:\\DDETEST.EXE"));
    then_close_progman();
    EXPECT_EQ(run_progman(), 0);
    ASSERT_TRUE(created);
    // The command itself is valid, so the refusal can come only from the save. A client must not
    // be told that a group exists when it would be gone at the next start.
    EXPECT_EQ(created->status, 0) << "the group could not be written";
    EXPECT_TRUE(traced("dde execute \"[CreateGroup(\\\"Quillex\\\")]\" -> nack")) << trace_text();
}

// A group deleted while PROGMAN.INI could not be written keeps its file, which the old list
// still names; the next save that lists the groups anew takes it away.
TEST_F(DdeServerTest, AFileKeptByAFailedSaveGoesWithTheNextSave) {
    put("C/WINDOWS/OLD.GRP", "[Group]\r\nName=Old\r\n");
    put("C/WINDOWS/PROGMAN.INI", "[Groups]\r\nGroup1=OLD.GRP\r\n");
    const auto ini = m_dir / "C/WINDOWS/PROGMAN.INI";
    std::filesystem::permissions(ini, std::filesystem::perms::owner_read);
    std::optional<Ack> deleted, created;
    bool kept = false;
    m_log.scenario = [&](HWND client) {
        HWND server = initiate(client, "PROGMAN", "PROGMAN");
        // Refused because the list cannot be rewritten. Removing OLD.GRP at this point would leave
        // PROGMAN.INI naming a file that is gone.
        deleted = execute(client, server, "[DeleteGroup(Old)]");
        // Looked at between the two commands, as the second one is expected to remove the file.
        kept = host_exists("C/WINDOWS/OLD.GRP");
        // Makes the list writable again, so that the next save goes through.
        std::filesystem::permissions(ini, std::filesystem::perms::owner_all);
        created = execute(client, server, "[CreateGroup(New)]");
        PostMessage(server, WM_DDE_TERMINATE, client, 0);
        pump_until([&] { return !m_log.terminates_from.empty(); });
    };
    then_event(start_event("C:\\DDETEST.EXE"));
    then_close_progman();
    EXPECT_EQ(run_progman(), 0);
    ASSERT_TRUE(deleted && created);
    EXPECT_EQ(deleted->status, 0);
    EXPECT_TRUE(kept) << "the group file went while PROGMAN.INI still listed it";
    EXPECT_EQ(created->status, 0x8000);
    EXPECT_FALSE(host_exists("C/WINDOWS/OLD.GRP"));
    // The refused delete still counts in memory: the new list holds only NEW.GRP, numbered from 1
    // again, and Old does not come back.
    EXPECT_EQ(get("C/WINDOWS/PROGMAN.INI"), "[Groups]\r\nGroup1=NEW.GRP\r\n");
}

// Groups are saved before Program Manager runs, so this covers reading them at the start, with no
// DDE involved. One item is a program and starts; the other is a document and must end in a
// message box.
TEST_F(DdeServerTest, GroupsReadAtStartShowAndTheirItemsStart) {
    shell::ProgramGroups groups;
    ASSERT_TRUE(groups
                    .execute("[CreateGroup(Quillex)][AddItem(D:\\QLX.EXE,Korvu Purchaser)]"
                             "[AddItem(D:\\FREE\\PC\\README.WRI,Instructions)]"
                             "[CreateGroup(Other)][AddItem(C:\\NONE.EXE,Nothing)]")
                    .ok);
    ASSERT_TRUE(progman::save_groups(groups, {}));

    bool purchaser_ran = false;
    std::string refusal;
    // Passed as a function because the item's window is created only once Program Manager is up.
    then_double_click([] { return progman::find_item("Korvu Purchaser"); });
    // The purchaser runs nested in the double click; its window is what the utility seeks.
    then([&]() -> std::optional<user::InputEvent> {
        HWND purchaser = FindWindow("KorvuPurchaser", "Korvu Purchaser");
        purchaser_ran = purchaser != 0;
        if (purchaser)
            PostMessage(purchaser, WM_CLOSE, 0, 0);
        return user::mouse_event(user::InputKind::MouseMove, POINT{0, 0});
    });
    then_double_click([] {
        return find_descendant(find_descendant(progman::main_window(), "Quillex"), "Instructions");
    });
    then([&]() -> std::optional<user::InputEvent> {
        // The text is read before Enter is returned, as that key answers the box and takes it
        // away.
        HWND box = user::active_target();
        if (user::is_message_box(box))
            refusal = user::message_box_text(box);
        return user::key_event(user::InputKind::KeyDown, VK_RETURN);
    });
    then_event(user::key_event(user::InputKind::KeyUp, VK_RETURN));
    then_close_progman();
    EXPECT_EQ(run_progman(), 0);

    EXPECT_TRUE(purchaser_ran) << trace_text();
    EXPECT_EQ(refusal, "Cannot start \"D:\\FREE\\PC\\README.WRI\": the file is not a program.");
    EXPECT_TRUE(traced("exec \"D:\\\\FREE\\\\PC\\\\README.WRI\" 1 -> 11")) << trace_text();
    EXPECT_TRUE(traced("end \"D:\\\\QLX.EXE\" 0")) << trace_text();
}

TEST_F(DdeServerTest, GroupWindowsFollowShowAndDelete) {
    // Where a group window stands at one moment. Both rectangles are in screen coordinates, so
    // they can be compared with each other and with those of other windows.
    struct Shape {
        bool exists;
        RECT rect;
        RECT inside; // its client area on the screen
    };
    auto shape = [](const char* name) {
        Shape s{false, {}, {}};
        if (HWND w = find_descendant(progman::main_window(), name)) {
            s.exists = true;
            GetWindowRect(w, &s.rect);
            GetClientRect(w, &s.inside);
            // A RECT is laid out as two POINTs, its top left and bottom right corners, so a count
            // of 2 converts the whole client rectangle from the window to the screen.
            MapWindowPoints(w, 0, reinterpret_cast<POINT*>(&s.inside), 2);
        }
        return s;
    };
    Shape a_normal{}, b_minimized{}, a_maximized{}, a_deleted{};
    RECT client{};
    m_log.scenario = [&](HWND client_window) {
        HWND server = initiate(client_window, "PROGMAN", "PROGMAN");
        // AddItem goes to the group created just before it, here A; B stays empty.
        execute(client_window, server, "[CreateGroup(A)][AddItem(A.EXE)][CreateGroup(B)]");
        execute(client_window, server, "[ShowGroup(B,2)]");
        // Taken after B was minimised but before A is maximised, so that both windows are measured
        // in the same arrangement.
        a_normal = shape("A");
        b_minimized = shape("B");
        execute(client_window, server, "[ShowGroup(A,3)]");
        a_maximized = shape("A");
        execute(client_window, server, "[DeleteGroup(A)]");
        a_deleted = shape("A");
        // A client rectangle starts at 0,0. Adding the screen position of that corner puts it in
        // the same coordinates as the shapes.
        GetClientRect(progman::main_window(), &client);
        POINT origin{0, 0};
        ClientToScreen(progman::main_window(), &origin);
        OffsetRect(&client, origin.x, origin.y);
    };
    then_event(start_event("C:\\DDETEST.EXE"));
    then_close_progman();
    EXPECT_EQ(run_progman(), 0);

    ASSERT_TRUE(a_normal.exists && b_minimized.exists && a_maximized.exists);
    EXPECT_LT(b_minimized.rect.bottom - b_minimized.rect.top, 40) << "only its caption shows";
    EXPECT_GE(b_minimized.rect.top, a_normal.rect.bottom) << "minimised groups line the bottom";
    // Maximised, its client area fills Program Manager's; its frame and caption lie outside.
    EXPECT_EQ(a_maximized.inside.left, client.left);
    EXPECT_EQ(a_maximized.inside.top, client.top);
    EXPECT_EQ(a_maximized.inside.right, client.right);
    EXPECT_LT(a_maximized.rect.top, client.top) << "its caption is out of sight";
    // Not compared for equality with the bottom of the client area, as the row of minimised groups
    // takes up room there.
    EXPECT_LE(a_maximized.inside.bottom, b_minimized.rect.top) << "above the minimised ones";
    EXPECT_FALSE(a_deleted.exists);
}

// A double click on a group's caption restores a minimised group and maximises a normal one,
// and Program Manager keeps the new state.
TEST_F(DdeServerTest, ADoubleClickOnAGroupCaptionRestoresOrMaximisesIt) {
    put("C/WINDOWS/PROGMAN.INI", "[Groups]\r\nGroup1=A.GRP\r\nGroup2=B.GRP\r\n");
    put("C/WINDOWS/A.GRP", "[Group]\r\nName=A\r\n[Item1]\r\nCommand=A.EXE\r\n");
    // B starts minimised, while A has no Window line and starts normal, which gives one group for
    // each of the two effects of a double click.
    put("C/WINDOWS/B.GRP", "[Group]\r\nName=B\r\nWindow=minimized\r\n[Item1]\r\nCommand=B.EXE\r\n");
    auto caption_of = [](const char* name) {
        HWND group = find_descendant(progman::main_window(), name);
        RECT r{};
        GetWindowRect(group, &r);
        // The middle of the caption. With left 10, right 110, top 50 and a caption height of 20,
        // this gives x 60 and y 50 + 10 + 1 = 61.
        return POINT{static_cast<int16_t>((r.left + r.right) / 2),
                     static_cast<int16_t>(r.top + GetSystemMetrics(SM_CYCAPTION) / 2 + 1)};
    };
    auto double_click_caption = [&](const char* name) {
        // Shared because the steps run long after this lambda has returned. The first step fills
        // in the point and the other three reuse it, so that all four events hit the same spot
        // even if the window has moved after the first press.
        auto point = std::make_shared<POINT>();
        then([=] {
            *point = caption_of(name);
            return std::optional(user::mouse_event(user::InputKind::MouseDown, *point));
        });
        then([=] { return std::optional(user::mouse_event(user::InputKind::MouseUp, *point)); });
        // Queued through m_input.look directly in order to mark it as the second press, which is
        // what makes the pair of clicks a double click.
        m_input.look(
            [=] { return std::optional(user::mouse_event(user::InputKind::MouseDown, *point)); },
            test_support::At::Idle, test_support::Pace::Press::Second);
        then([=] { return std::optional(user::mouse_event(user::InputKind::MouseUp, *point)); });
    };
    RECT b_restored{}, a_maximized{}, client{};
    double_click_caption("B");
    // Measured in a step of its own, after the last mouse button event of the double click.
    then([&] {
        GetWindowRect(find_descendant(progman::main_window(), "B"), &b_restored);
        return std::optional(user::mouse_event(user::InputKind::MouseMove, POINT{0, 0}));
    });
    double_click_caption("A");
    then([&] {
        GetClientRect(find_descendant(progman::main_window(), "A"), &a_maximized);
        GetClientRect(progman::main_window(), &client);
        return std::optional(user::mouse_event(user::InputKind::MouseMove, POINT{0, 0}));
    });
    then_close_progman();
    EXPECT_EQ(run_progman(), 0);
    EXPECT_GT(b_restored.bottom - b_restored.top, 40) << "restored from its caption strip";
    // Client rectangles start at 0, so client.right is the width.
    EXPECT_EQ(a_maximized.right - a_maximized.left, client.right);
    // A.GRP had no Window line at the start, so finding one shows that the new state was written
    // out. B.GRP is checked the other way round.
    EXPECT_NE(get("C/WINDOWS/A.GRP").find("Window=maximized"), std::string::npos)
        << get("C/WINDOWS/A.GRP");
    EXPECT_EQ(get("C/WINDOWS/B.GRP").find("minimized"), std::string::npos)
        << get("C/WINDOWS/B.GRP");
}

// Filled by record_directory and read by the test; a module entry is a plain function and cannot
// capture a local.
std::string g_started_in;
int record_directory(HINSTANCE, HINSTANCE, LPSTR, int) {
    // Zeroed, so that the result is an empty string, and the test fails, if no directory is
    // written into it.
    char directory[128] = {};
    dos::getcwd(directory, sizeof directory);
    g_started_in = directory;
    return 0;
}

TEST_F(DdeServerTest, AnItemStartsInItsWorkingDirectory) {
    m_kernel->modules().add({"WHERE", record_directory, nullptr, 0});
    put("C/TOOLS/WHERE.EXE", "QUILLEX PROGRAM WHERE\r\n");
    // A file inside it makes D:\WORK exist as a directory.
    put("D/WORK/.keep", "");
    shell::ProgramGroups groups;
    // The working directory is the seventh argument: after the title come four empty ones, for the
    // icon path, the icon index and the two halves of the position.
    ASSERT_TRUE(
        groups.execute("[CreateGroup(Tools)][AddItem(C:\\TOOLS\\WHERE.EXE,Where,,,,,D:\\WORK)]")
            .ok);
    ASSERT_TRUE(progman::save_groups(groups, {}));
    // The global outlives a test, so an earlier value, as in a repeated run, could otherwise pass
    // for this one's.
    g_started_in.clear();
    then_double_click([] { return progman::find_item("Where"); });
    then_close_progman();
    EXPECT_EQ(run_progman(), 0);
    // On another drive than the program's own C:\TOOLS, so the two cannot be mistaken for each
    // other.
    EXPECT_EQ(g_started_in, "D:\\WORK");
}

// Items that do not fit their group's window scroll into sight, with the keyboard as with the
// group's scroll bar.
TEST_F(DdeServerTest, ItemsBeyondTheGroupWindowScrollIntoSight) {
    // One group of twelve items and five more groups beside it, meant to leave the first window
    // too small for its list. Whether it really is too small is checked at the end, since the
    // other results would prove nothing without it.
    shell::ProgramGroups groups;
    std::string many = "[CreateGroup(Many)]";
    for (int i = 1; i <= 12; ++i)
        many += "[AddItem(C:\\P" + std::to_string(i) + ".EXE,Item " + std::to_string(i) + ")]";
    for (const char* other : {"B", "C", "D", "E", "F"})
        many += std::string("[CreateGroup(") + other + ")][AddItem(X.EXE)]";
    many += "[ShowGroup(Many,1)]";
    ASSERT_TRUE(groups.execute(many).ok);
    ASSERT_TRUE(progman::save_groups(groups, {}));
    auto inside_its_group = [](const char* title) {
        HWND item = progman::find_item(title);
        RECT r{}, g{};
        GetWindowRect(item, &r);
        GetClientRect(GetParent(item), &g);
        POINT origin{0, 0};
        ClientToScreen(GetParent(item), &origin);
        // Looks at the vertical extent only, in screen coordinates. With the client area starting
        // at y 100 and 80 high, an item from 150 to 182 ends below 180 and does not count as
        // inside.
        return r.top >= origin.y && r.bottom <= origin.y + g.bottom;
    };
    bool last_hidden_at_first = false, last_shown_after_keys = false, first_back_after_bar = false;
    then([&] {
        last_hidden_at_first = !inside_its_group("Item 12");
        // The arrow keys move on from the focused item, so the starting point is fixed here.
        SetFocus(progman::find_item("Item 1"));
        return std::optional(user::mouse_event(user::InputKind::MouseMove, POINT{0, 0}));
    });
    // Eleven presses lead from Item 1 to Item 12.
    for (int i = 0; i < 11; ++i) {
        then_event(user::key_event(user::InputKind::KeyDown, VK_DOWN));
        then_event(user::key_event(user::InputKind::KeyUp, VK_DOWN));
    }
    then([&] {
        last_shown_after_keys = inside_its_group("Item 12");
        HWND group = GetParent(progman::find_item("Item 1"));
        // Position 0 is the top of the list. The message is sent, not posted, so the scrolling is
        // done when the next line measures.
        SendMessage(group, WM_VSCROLL, SB_THUMBPOSITION, MAKELPARAM(0, 0));
        first_back_after_bar = inside_its_group("Item 1");
        return std::optional(user::mouse_event(user::InputKind::MouseMove, POINT{0, 0}));
    });
    then_close_progman();
    EXPECT_EQ(run_progman(), 0);
    EXPECT_TRUE(last_hidden_at_first) << "the test needs a group too small for its items";
    EXPECT_TRUE(last_shown_after_keys);
    EXPECT_TRUE(first_back_after_bar);
}

TEST_F(DdeServerTest, KeyboardAloneStartsAnItem) {
    shell::ProgramGroups groups;
    // The program stands second on purpose. If the arrow key did not move the focus, Enter would
    // try the document and no purchaser window would appear.
    ASSERT_TRUE(groups
                    .execute("[CreateGroup(Quillex)][AddItem(D:\\FREE\\PC\\README.WRI,"
                             "Instructions)][AddItem(D:\\QLX.EXE,Korvu Purchaser)]")
                    .ok);
    ASSERT_TRUE(progman::save_groups(groups, {}));
    HWND focus_at_start = 0, first_item = 0, purchaser = 0;
    then([&]() -> std::optional<user::InputEvent> {
        // Read before the first key is returned, so it shows where Program Manager itself put the
        // focus.
        focus_at_start = GetFocus();
        first_item = progman::find_item("Instructions");
        return user::key_event(user::InputKind::KeyDown, VK_RIGHT);
    });
    then_event(user::key_event(user::InputKind::KeyUp, VK_RIGHT));
    then_event(user::key_event(user::InputKind::KeyDown, VK_RETURN));
    then([&]() -> std::optional<user::InputEvent> {
        purchaser = FindWindow("KorvuPurchaser", "Korvu Purchaser");
        return close_event();
    });
    then_close_progman();
    EXPECT_EQ(run_progman(), 0);
    EXPECT_NE(first_item, 0);
    EXPECT_EQ(focus_at_start, first_item) << "the first item of the group has the focus";
    EXPECT_NE(purchaser, 0) << trace_text();
}

// The utility is started from its item and removes the group it was started from: the
// item's window goes while its double click is still being handled.
TEST_F(DdeServerTest, ProgramStartedFromAnItemMayDeleteThatItemsGroup) {
    shell::ProgramGroups groups;
    ASSERT_TRUE(groups.execute("[CreateGroup(Quillex)][AddItem(C:\\DDETEST.EXE,Remover)]").ok);
    ASSERT_TRUE(progman::save_groups(groups, {}));
    std::optional<Ack> deleted;
    m_log.scenario = [&](HWND client) {
        HWND server = initiate(client, "PROGMAN", "PROGMAN");
        // Names the group of the item that started this very program, so the server deletes a
        // window whose handler has not returned yet.
        deleted = execute(client, server, "[DeleteGroup(\"Quillex\")]");
        PostMessage(server, WM_DDE_TERMINATE, client, 0);
    };
    HWND item_after = 0;
    then_double_click([] { return progman::find_item("Remover"); });
    then([&]() -> std::optional<user::InputEvent> {
        // Runs after the double click, and looks the item up by its title again because the old
        // window handle is no longer valid.
        item_after = progman::find_item("Remover");
        return user::mouse_event(user::InputKind::MouseMove, POINT{0, 0});
    });
    then_close_progman();
    EXPECT_EQ(run_progman(), 0);
    ASSERT_TRUE(deleted);
    // A positive answer together with the missing GRP file below shows that the deletion was
    // carried out in full and not put off.
    EXPECT_EQ(deleted->status, 0x8000);
    EXPECT_EQ(item_after, 0);
    EXPECT_FALSE(host_exists("C/WINDOWS/QUILLEX.GRP"));
}

TEST_F(DdeServerTest, ProgramNamedOnTheCommandLineStartsBeneathProgramManager) {
    HWND purchaser = 0, manager = 0;
    then([&]() -> std::optional<user::InputEvent> {
        // Both windows are looked up in the same step, which shows that they exist side by side.
        purchaser = FindWindow("KorvuPurchaser", "Korvu Purchaser");
        manager = progman::main_window();
        return close_event();
    });
    then_close_progman();
    // Calls run_module itself because run_progman passes no command line.
    EXPECT_EQ(m_session->run_module("PROGMAN", "C:\\WINDOWS\\PROGMAN.EXE", "D:\\QLX.EXE"), 0);
    EXPECT_NE(purchaser, 0);
    EXPECT_NE(manager, 0) << "Program Manager runs on while the program runs";
    EXPECT_TRUE(traced("end \"D:\\\\QLX.EXE\" 0")) << trace_text();
}

} // namespace
