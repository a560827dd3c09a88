// The pump: at most one request and one reply per 10 ms tick, each in arrival order.
#include "logcapture.h"
#include "qarn-daemon/commandthread.h"
#include "qarn-daemon/sessionbase.h"
#include "qarn-daemon/sessionlist.h"
#include "support/daemonprocess.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Qarnet::Daemon;

namespace {

// Drives a CommandThread on a real io_context with a session that stores each written line
// together with the pump's tick count. Pushed replies pass through the pump to the accepted
// session, while the requests use unknown keywords, so their handling shows in the log and starts
// nothing. Lines may be queued before runIo() and run(), which lets a test fix the starting state.
// TearDown cancels the pump, releases the work guard and joins the threads, in that order.
class RecordingSession : public SessionBase
{
public:
    RecordingSession(SessionList& list, CommandThread*& pump) : SessionBase("Recording", list, 1), m_pump(pump) {}
    void run() override {}
    void write(const std::string& line) override
    {
        // Writes come from an io thread while the test thread polls taken(), so both sides lock.
        std::lock_guard<std::mutex> lock(mutex);
        writes.emplace_back(line, m_pump->ticks());
    }
    std::vector<std::pair<std::string, std::uint64_t>> taken()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return writes;
    }
    std::mutex mutex;
    std::vector<std::pair<std::string, std::uint64_t>> writes;

private:
    // A reference to the fixture's pointer, because the session is made before the pump exists. It
    // is followed only in write(), after SetUp has filled it in.
    CommandThread*& m_pump;
};

class Pump : public ::testing::Test
{
protected:
    void SetUp() override
    {
        session = std::make_shared<RecordingSession>(sessions, pumpPointer);
        session->setAcceptedSession(true);
        sessions.add(session);
        pump = std::make_unique<CommandThread>(ioc, sessions);
        pumpPointer = pump.get();
    }
    void TearDown() override
    {
        pump->cancel();
        // run() returns only once the guard is gone and no handler is pending, so joining before
        // this would hang.
        work.reset();
        for (auto& t : threads) {
            t.join();
        }
    }
    void runIo()
    {
        // With four threads successive ticks may run on different ones, and the order has to hold
        // all the same.
        for (int i = 0; i < 4; ++i) {
            threads.emplace_back([this]() { ioc.run(); });
        }
    }

    boost::asio::io_context ioc;
    // Held by pointer so that TearDown can release it while the io_context is still alive.
    std::unique_ptr<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work =
        std::make_unique<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>>(
            ioc.get_executor());
    std::vector<std::thread> threads;
    SessionList sessions;
    CommandThread* pumpPointer = nullptr;
    std::shared_ptr<RecordingSession> session;
    // Declared last and so destroyed first, while the sessions and the io_context it was given
    // still exist.
    std::unique_ptr<CommandThread> pump;
};

TEST_F(Pump, TakesOneRequestAndOneReplyPerTickInOrder)
{
    QarnTest::LogCapture log;
    // Queued before run: they wait for the first tick.
    pump->pushCommand("1,nosuch a");
    pump->pushCommand("2,nosuch b");
    pump->pushCommand("3,nosuch c");
    pump->pushReply("r1");
    pump->pushReply("r2");
    pump->pushReply("r3");
    runIo();
    pump->run();
    ASSERT_TRUE(QarnTest::waitFor([&]() { return session->taken().size() == 3; }));

    const auto writes = session->taken();
    EXPECT_EQ(writes[0].first, "r1");
    EXPECT_EQ(writes[1].first, "r2");
    EXPECT_EQ(writes[2].first, "r3");
    // Strictly rising tick counts show that no tick wrote two replies.
    EXPECT_LT(writes[0].second, writes[1].second);
    EXPECT_LT(writes[1].second, writes[2].second);

    // The last request may still be in progress when the last reply is written, so the log is read
    // only after the third refusal.
    ASSERT_TRUE(QarnTest::waitFor([&]() { return log.matching("Wrong command, skipping").size() == 3; }));
    std::vector<std::string> order;
    for (const auto& line : log.lines()) {
        if (line.find("{CommandThread} New") != std::string::npos) {
            order.push_back(line);
        }
    }
    // Within a tick the request comes before the reply, hence the alternating order although the
    // requests were all queued first.
    const std::vector<std::string> expected = {
        "info: {CommandThread} New command: '1,nosuch a'", "info: {CommandThread} New reply: 'r1'",
        "info: {CommandThread} New command: '2,nosuch b'", "info: {CommandThread} New reply: 'r2'",
        "info: {CommandThread} New command: '3,nosuch c'", "info: {CommandThread} New reply: 'r3'",
    };
    EXPECT_EQ(order, expected);
}

TEST_F(Pump, KeepsTheEventsKeyOutOfTheLog)
{
    QarnTest::LogCapture log;
    pump->pushCommand("4,nosuch set --key K3yK3yK3yK3yK3yK --poll");
    runIo();
    pump->run();
    ASSERT_TRUE(QarnTest::waitFor([&]() { return !log.matching("New command").empty(); }));
    // Searches every captured line for a mere piece of the key, so a partly shown key fails as
    // well.
    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.find("K3yK3y"), std::string::npos) << line;
    }
    EXPECT_TRUE(log.has("info: {CommandThread} New command: '4,nosuch set --key --poll'"));
}

TEST_F(Pump, StopsAfterCancelAndDropsWhatIsQueued)
{
    QarnTest::LogCapture log;
    runIo();
    pump->run();
    pump->pushReply("r1");
    pump->pushReply("r2");
    ASSERT_TRUE(QarnTest::waitFor([&]() { return session->taken().size() == 2; }));
    pump->cancel();
    ASSERT_TRUE(QarnTest::waitFor([&]() { return log.has("info: {CommandThread} Cancelled"); }));
    // Read after the pump has logged its end, so no tick in progress can still change it.
    const auto ticks = pump->ticks();
    pump->pushReply("late");
    // Time for about five ticks of 10 ms, if the pump were still running.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(pump->ticks(), ticks);
    EXPECT_EQ(session->taken().size(), 2u);
}

// An idle pump arms no timer, so it keeps neither the daemon nor the processor awake; a line
// pushed to it is taken by a tick at once, and the pump falls idle again after it.
TEST_F(Pump, TicksOnlyWhileALineWaits)
{
    runIo();
    pump->run();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // A pump that ticked every 10 ms regardless would stand near 100 by now.
    EXPECT_EQ(pump->ticks(), 0u);

    pump->pushReply("r1");
    ASSERT_TRUE(QarnTest::waitFor([&]() { return session->taken().size() == 1; }));
    pump->pushCommand("1,nosuch a");
    pump->pushCommand("2,nosuch b");
    // One tick for the reply and one for each of the two requests make 3. The wait for r1 above
    // matters: queued together, the reply and the first request would share a tick and the count
    // would stop at 2.
    ASSERT_TRUE(QarnTest::waitFor([&]() { return pump->ticks() == 3; }));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_EQ(pump->ticks(), 3u);
}

TEST_F(Pump, ReplyWithNoAcceptedSessionIsReported)
{
    QarnTest::LogCapture log;
    // The session stays in the list, so this shows that being listed is not enough to receive
    // replies.
    session->setAcceptedSession(false);
    pump->pushReply("lost");
    runIo();
    pump->run();
    ASSERT_TRUE(QarnTest::waitFor([&]() { return log.has("error: {SessionList} Can't get current session, skipping"); }));
    EXPECT_TRUE(session->taken().empty());
}

} // namespace
