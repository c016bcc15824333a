// The baton: each strand runs on a thread of its own, only while it holds the baton, and the
// baton goes only where it is given, so the order of what the strands do is fixed.
#include "kernel/baton.h"
#include "kernel/modules.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

class BatonTest : public ::testing::Test {
  protected:
    // Declared before the baton, which is built on it and so must be destroyed first.
    kernel::TaskList m_tasks;
    kernel::Baton m_baton{m_tasks};
    // Needs no lock: only the strand that holds the baton runs.
    std::vector<std::string> m_log;
};

TEST_F(BatonTest, StrandsRunOnTheirOwnThreadsOneAtATimeInTheOrderGiven) {
    std::set<std::thread::id> threads{std::this_thread::get_id()};
    // Set only after a is spawned. That is early enough, because a strand's body does not start
    // until the baton is given to it.
    kernel::Strand* b = nullptr;
    kernel::Strand& a = m_baton.spawn(0x1000, [&]() -> kernel::Strand* {
        threads.insert(std::this_thread::get_id());
        m_log.push_back("a1");
        m_baton.switch_to(*b);
        m_log.push_back("a2");
        // The strand returned gets the baton when the body ends.
        return &m_baton.home();
    });
    b = &m_baton.spawn(0x1010, [&]() -> kernel::Strand* {
        threads.insert(std::this_thread::get_id());
        m_log.push_back("b1");
        m_baton.switch_to(m_baton.home());
        m_log.push_back("b2");
        // a is still waiting in its switch to b, so it goes on from there and logs "a2".
        return &a;
    });
    m_log.push_back("home1");
    m_baton.switch_to(a);
    m_log.push_back("home2");
    m_baton.switch_to(*b);
    m_log.push_back("home3");
    EXPECT_EQ(m_log, (std::vector<std::string>{"home1", "a1", "b1", "home2", "b2", "a2", "home3"}));
    EXPECT_EQ(threads.size(), 3u) << "home and a thread for each strand";
    EXPECT_TRUE(a.finished());
    EXPECT_TRUE(b->finished());
    // The six are home to a, a to b, b to home and home to b, then the two made by returning: b to
    // a and a to home.
    EXPECT_EQ(m_baton.switches(), 6u);
    m_baton.switch_to(a);
    EXPECT_EQ(m_baton.switches(), 6u) << "a finished strand is not given the baton";
}

TEST_F(BatonTest, ACallRunsOnTheCalledThreadAndACallBackIsServedInTheCallersWait) {
    std::thread::id served_on, called_back_on;
    kernel::Strand* caller = nullptr;
    // The callee only parks. The work called on it runs on its thread inside this switch, without
    // the switch returning.
    kernel::Strand& callee = m_baton.spawn(0x1000, [&]() -> kernel::Strand* {
        m_baton.switch_to(m_baton.home());
        return &m_baton.home();
    });
    caller = &m_baton.spawn(0x1010, [&]() -> kernel::Strand* {
        const std::thread::id own = std::this_thread::get_id();
        const bool done =
            m_baton.call_on(callee,
                            [&] {
                                served_on = std::this_thread::get_id();
                                EXPECT_TRUE(m_baton.serving());
                                m_log.push_back("callee works");
                                // The caller is itself waiting in call_on at this point, and that
                                // wait serves the call back on the caller's own thread. Only then
                                // does the callee go on, so its "callee done" comes after the
                                // caller's answer.
                                m_baton.call_on(*caller,
                                                [&] {
                                                    called_back_on = std::this_thread::get_id();
                                                    m_log.push_back("caller answers the call back");
                                                },
                                                {});
                                m_log.push_back("callee done");
                            },
                            {});
        EXPECT_TRUE(done);
        // The baton counts as serving only while called work runs.
        EXPECT_FALSE(m_baton.serving());
        EXPECT_EQ(called_back_on, own);
        m_log.push_back("caller goes on");
        return &m_baton.home();
    });
    m_baton.switch_to(callee); // parks in its own switch, where calls are served
    m_baton.switch_to(*caller);
    EXPECT_NE(served_on, std::this_thread::get_id());
    EXPECT_EQ(m_log, (std::vector<std::string>{"callee works", "caller answers the call back",
                                               "callee done", "caller goes on"}));
    // Serving the call did not end the callee's first switch, so it needs the baton once more to
    // return and finish.
    m_baton.switch_to(callee);
    EXPECT_TRUE(callee.finished());
}

TEST_F(BatonTest, EachStrandKeepsItsOwnCurrentTask) {
    std::vector<HINSTANCE> seen;
    kernel::Strand& a = m_baton.spawn(0x1000, [&]() -> kernel::Strand* {
        seen.push_back(m_tasks.current_instance());
        // Changes the current task for this strand only: home still sees its 0x2000 after the
        // switch back, and the strand finds 0x1230 again when it resumes.
        m_tasks.set_current(0x1230);
        m_baton.switch_to(m_baton.home());
        seen.push_back(m_tasks.current_instance());
        return &m_baton.home();
    });
    m_tasks.set_current(0x2000);
    m_baton.switch_to(a);
    seen.push_back(m_tasks.current_instance());
    m_baton.switch_to(a);
    // 0x1000 is the instance given to spawn, with which the strand starts.
    EXPECT_EQ(seen, (std::vector<HINSTANCE>{0x1000, 0x2000, 0x1230}));
    EXPECT_EQ(m_tasks.current_instance(), 0x2000);
}

TEST_F(BatonTest, ACallLeftUndoneWhenTheCalledStrandUnwindsSaysSo) {
    kernel::Strand& callee = m_baton.spawn(0x1000, [&]() -> kernel::Strand* {
        try {
            // The exception thrown by the called work comes out of this switch, on the callee's
            // thread, and not out of call_on in home.
            m_baton.switch_to(m_baton.home());
        } catch (const std::runtime_error&) {
            m_log.push_back("callee unwound");
        }
        return &m_baton.home();
    });
    m_baton.switch_to(callee);
    // The callee catches the exception, logs, and ends by giving the baton home. There call_on
    // returns false, since the work was not completed.
    const bool done = m_baton.call_on(
        callee, [] { throw std::runtime_error("unwinding"); }, [] { return true; });
    EXPECT_FALSE(done);
    EXPECT_EQ(m_log, (std::vector<std::string>{"callee unwound"}));
    EXPECT_TRUE(callee.finished());
}

} // namespace
