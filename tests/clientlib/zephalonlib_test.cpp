// The client library as a host program sees it: loaded with dlopen(), driven
// through its six functions against a fake server on the loopback address.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QSettings>
#include <QStringList>
#include <QVariant>
#include <bit>
#include <thread>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ZephalonLib.h"
#include "fake_server.h"
#include "session.h"

// Checks what calls into the loaded library return, which output elements they write and what
// reaches the fake server. Most tests store the device list in QSettings first, because the
// library reads it in ZPInit, then call Init, CalcSetup and Calc in that order and compare the
// outputs with a buffer prefilled with a marker value. The loaded library, its session and the
// stored list are shared state, so the fixture closes the session after each of its tests. The
// last test starts a separate host process instead, because it needs its own environment.
extern char** environ;

namespace {
// The function pointers have no initial value; Lib() fills them before anyone sees the struct.
struct Library {
  void* handle = nullptr;
  ZPInitFunc Init;
  ZPCalcSetupFunc CalcSetup;
  ZPCalcFunc Calc;
  ZPConfigFunc Config;
  ZPAboutFunc About;
  ZPCloseFunc Close;
};

// The static is built on the first call, so every test shares one loaded copy and its session. If
// loading throws, the static stays uninitialised and the next call tries again.
const Library& Lib() {
  static Library lib = [] {
    Library l;
    // RTLD_NOW makes an unresolved function fail here rather than in the middle of a test.
    // RTLD_LOCAL keeps the library's symbols out of the global scope, so they are reached through
    // dlsym().
    l.handle = dlopen(ZEPHALONLIB_PATH, RTLD_NOW | RTLD_LOCAL);
    if (!l.handle) throw std::runtime_error(dlerror());
    l.Init = reinterpret_cast<ZPInitFunc>(dlsym(l.handle, "ZPInit"));
    l.CalcSetup = reinterpret_cast<ZPCalcSetupFunc>(dlsym(l.handle, "ZPCalcSetup"));
    l.Calc = reinterpret_cast<ZPCalcFunc>(dlsym(l.handle, "ZPCalc"));
    l.Config = reinterpret_cast<ZPConfigFunc>(dlsym(l.handle, "ZPConfig"));
    l.About = reinterpret_cast<ZPAboutFunc>(dlsym(l.handle, "ZPAbout"));
    l.Close = reinterpret_cast<ZPCloseFunc>(dlsym(l.handle, "ZPClose"));
    return l;
  }();
  return lib;
}

const Guid A = *Guid::Parse("{6B29FC40-CA47-1067-B31D-00DD010662DA}");
const Guid B = *Guid::Parse("{00112233-4455-6677-8899-AABBCCDDEEFF}");
const Guid C = *Guid::Parse("{F0E1D2C3-B4A5-9687-7869-5A4B3C2D1E0F}");
// Marks output elements that no call has written. The answers in these tests hold positive values,
// so none of them can be mistaken for it.
const double kUntouched = -777.0;

std::string Line(const Guid& g) { return g.ToBracedString(); }

// An invalid QVariant removes the key, which is how a test sets up a missing list.
void StoreIds(const QVariant& value) {
  QSettings s(QStringLiteral("Haldra"), QStringLiteral("ZephalonLib"));
  if (value.isValid())
    s.setValue("DeviceIDs", value);
  else
    s.remove("DeviceIDs");
  // Writes the change out now, so that the next ZPInit finds it, also when that runs in another
  // process.
  s.sync();
}
// A QVariant made from a QString is valid whatever the text, so this overload stores a value and
// does not remove the key.
void StoreIds(const std::string& text) { StoreIds(QVariant(QString::fromStdString(text))); }

// Returns the QVariant rather than its text, so that a test can tell a stored string from a
// missing key.
QVariant StoredIds() {
  QSettings s(QStringLiteral("Haldra"), QStringLiteral("ZephalonLib"));
  return s.value("DeviceIDs");
}

// The outputs one device of FakeServer::Answer gives.
std::vector<double> Values(double base) { return {base + 1, base + 2, base + 3, base + 4, base + 5}; }

std::vector<double> Concat(std::initializer_list<std::vector<double>> parts) {
  std::vector<double> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
std::vector<double> Untouched(size_t n) { return std::vector<double>(n, kUntouched); }

// One piece, no pause, and the connection stays open for the next request.
FakeServer::Reply Send(std::vector<uint8_t> bytes) { return FakeServer::Reply{{std::move(bytes)}, 0, false}; }

// Inputs 1..7 of a request and one junction temperature per listed device.
std::vector<double> Inputs(size_t devices) {
  std::vector<double> in = {400, 20, 230, 5, 80, -0.9, 50};
  // The temperatures differ from device to device: 120, 121 and so on.
  for (size_t k = 0; k < devices; ++k) in.push_back(120.0 + static_cast<double>(k));
  return in;
}

class ClientTest : public ::testing::Test {
 protected:
  // Runs after a failed ASSERT too, so a session left open does not reach the next test. Several
  // tests have already closed theirs, so ZPClose must also accept a call without a session.
  void TearDown() override { Lib().Close(); }
};
}  // namespace

TEST(ZephalonLibExports, OnlyTheSixFunctions) {
  FILE* p = popen("nm -D --defined-only '" ZEPHALONLIB_PATH "'", "r");
  ASSERT_NE(p, nullptr);
  std::set<std::string> names;
  char line[1024];
  while (fgets(line, sizeof line, p)) {
    std::istringstream fields(line);
    std::string address, type, name;
    // nm prints address, type and name for a defined symbol; lines with fewer fields are skipped.
    if (fields >> address >> type >> name) names.insert(name);
  }
  ASSERT_EQ(pclose(p), 0);
  // Comparing whole sets catches both a missing function and an additional exported symbol.
  EXPECT_EQ(names, (std::set<std::string>{"ZPAbout", "ZPCalc", "ZPCalcSetup", "ZPClose", "ZPConfig", "ZPInit"}));
}

TEST_F(ClientTest, RequestCarriesInputsAndDeviceTemperatures) {
  FakeServer server([](const std::vector<TZPCommand>&, int request) {
    // The second request gets other values, so outputs left over from the first answer would be
    // noticed.
    const double base = request == 0 ? 10 : 20;
    return Send(FakeServer::Answer({{B, base + 100}, {A, base}}));  // not in list order
  });
  StoreIds(Line(A) + "\r\n" + Line(B));
  // The fraction must be dropped, not rounded: rounding up would give the next port. The same
  // holds for the 2.9 devices below, which count as 2.
  Lib().Init(server.port() + 0.7);
  Lib().CalcSetup(2.9);

  std::vector<double> in = {400, 20, 230, 5, 80, -0.9, 50, 125.5, 99};
  std::vector<double> out = Untouched(10);
  EXPECT_EQ(Lib().Calc(in.data(), 9, out.data(), 10), 1.0);  // array lengths exactly as needed
  EXPECT_EQ(out, Concat({Values(10), Values(110)}));

  // Seven general values with an empty Guid, one temperature per device in list order, and the
  // calculate record last: 7 + 2 + 1 = 10 records. The comparison is byte for byte, so the order
  // matters.
  const TZPCommand expected[] = {{cmdUin, Guid{}, 400},   {cmdIinMax, Guid{}, 20},       {cmdUoutrms, Guid{}, 230},
                                 {cmdPout, Guid{}, 5},    {cmdHeatsinkTemp, Guid{}, 80}, {cmdCosphi, Guid{}, -0.9},
                                 {cmdGridFrequency, Guid{}, 50}, {cmdJunctionTemperature, A, 125.5},
                                 {cmdJunctionTemperature, B, 99}, {cmdCalculate, Guid{}, 0}};
  auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].bytes, EncodeZPCommands(expected));

  // The connection stays open between calls; the host's arrays may be longer.
  out = Untouched(12);
  // An output length of 0 counts as not stated: the call still succeeds and writes its ten values.
  // Most tests below pass 0 for both lengths.
  EXPECT_EQ(Lib().Calc(in.data(), 12, out.data(), 0), 1.0);
  EXPECT_EQ(out, Concat({Values(20), Values(120), Untouched(2)}));
  EXPECT_EQ(server.Connections(), 1);
  EXPECT_EQ(server.Requests().size(), 2u);
}

TEST_F(ClientTest, AnswerMatchedByDeviceId) {
  struct Case {
    const char* name;
    std::string ids;
    double devCount;
    std::vector<std::pair<Guid, double>> answer;
    // A plain function pointer, so the lambdas assigned to it must not capture anything.
    FakeServer::Reply (*shape)(std::vector<uint8_t>);  // how the answer is sent
    size_t outputs;
    double result;
    std::vector<double> expect;
    // Seven inputs, one record per listed device and the calculate record, so 8 plus the number of
    // ids: 8 for an empty list, 11 for three lines.
    size_t requestRecords;
  };
  auto whole = [](std::vector<uint8_t> b) { return Send(std::move(b)); };
  auto pieces = [](std::vector<uint8_t> b) {
    FakeServer::Reply r;
    // Cuts inside the data, after 1 byte and after 200, with a pause between the pieces so that
    // they do not arrive together. The library has to go on reading until the answer is complete.
    r.pieces = {{b.begin(), b.begin() + 1}, {b.begin() + 1, b.begin() + 200}, {b.begin() + 200, b.end()}};
    r.pauseMs = 30;
    return r;
  };
  // A result of -2 means that an answer came but not every counted device got values; those that
  // were found are still written. With A and C listed and A and B answered, the first five outputs
  // are filled and the next five stay. Lines beyond the device count are sent but get no outputs,
  // so an unanswered C in third place does no harm.
  const Case cases[] = {
      {"empty list", "", 2, {{A, 0}, {B, 10}}, whole, 3, -2.0, Untouched(3), 8},
      {"same id twice", Line(A) + "\r\n" + Line(A), 2, {{B, 10}, {A, 0}}, whole, 10, 1.0,
       Concat({Values(0), Values(0)}), 10},
      {"more lines than devices", Line(A) + "\n" + Line(B) + "\n" + Line(C), 2, {{A, 0}, {B, 10}}, whole, 15, 1.0,
       Concat({Values(0), Values(10), Untouched(5)}), 11},
      {"unknown id", Line(A) + "\r\n" + Line(C), 2, {{A, 0}, {B, 10}}, whole, 10, -2.0,
       Concat({Values(0), Untouched(5)}), 10},
      {"fewer lines than devices", Line(B), 2, {{A, 0}, {B, 10}}, whole, 5, -2.0, Values(10), 9},
      {"trailing line end", Line(A) + "\r\n" + Line(B) + "\r\n", 2, {{A, 0}, {B, 10}}, whole, 10, 1.0,
       Concat({Values(0), Values(10)}), 10},
      {"trailing empty lines, lower case", "{6b29fc40-ca47-1067-b31d-00dd010662da}\n\n \n", 1, {{A, 0}}, whole, 5,
       1.0, Values(0), 9},
      {"answer in pieces", Line(B) + "\r\n" + Line(A), 2, {{A, 0}, {B, 10}}, pieces, 10, 1.0,
       Concat({Values(10), Values(0)}), 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeServer server([&](const std::vector<TZPCommand>&, int) { return c.shape(FakeServer::Answer(c.answer)); });
    StoreIds(c.ids);
    Lib().Init(server.port());
    Lib().CalcSetup(c.devCount);
    // Turns the record count back into the number of listed devices: 10 records give 2
    // temperatures and so 9 inputs.
    const auto in = Inputs(c.requestRecords - 8);
    std::vector<double> out = Untouched(c.outputs);
    EXPECT_EQ(Lib().Calc(in.data(), 0, out.data(), 0), c.result);
    EXPECT_EQ(out, c.expect);
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].bytes.size(), c.requestRecords * kZPCommandSize);
    // Ends the session while this case's server still exists, so the next case starts afresh.
    Lib().Close();
  }
}

TEST_F(ClientTest, RefusedCallsSendNothing) {
  const std::string two = Line(A) + "\r\n" + Line(B);
  int closedPort;
  {
    FakeServer gone([](const std::vector<TZPCommand>&, int) { return FakeServer::Reply{}; });
    // The server is destroyed at the end of this block, which leaves a port number where nothing
    // listens.
    closedPort = gone.port();
  }
  // Bit flags for the steps a case performs. Without kServerPort, ZPInit gets the port of the case
  // itself.
  enum Step { kInit = 1, kSetup = 2, kCloseFirst = 4, kNoInputs = 8, kServerPort = 16 };
  struct Case {
    const char* name;
    std::string ids;
    int steps;
    double port = 0, count = 2, inputCount = 0, outputCount = 0;
  };
  const int normal = kInit | kSetup | kServerPort;
  // These calls must give -1 and not -2, because they fail before a request goes out. Fractions
  // are dropped here too: port 0.5 is port 0, 0.9 devices are none, and 8.9 inputs are 8 where two
  // devices need 9.
  const Case cases[] = {
      {"before ZPInit", two, kSetup | kServerPort},
      {"no ZPCalcSetup", two, kInit | kServerPort},
      {"count 0", two, normal, 0, 0},
      {"count -3", two, normal, 0, -3},
      {"count 0.9", two, normal, 0, 0.9},
      {"count NaN", two, normal, 0, std::nan("")},
      {"count too large", two, normal, 0, 1e12},
      {"line not a GUID", Line(A) + "\r\nxyz", normal},
      {"GUID without braces", A.ToString(), normal, 0, 1},
      {"empty line inside", Line(A) + "\r\n\r\n" + Line(B), normal},
      {"inputs shorter than the list", two, normal, 0, 2, 8.9},
      {"outputs shorter than the list", two, normal, 0, 2, 0, 9},
      {"no input array", two, normal | kNoInputs},
      {"port 0", two, kInit | kSetup, 0.5},
      {"port above 65535", two, kInit | kSetup, 65536},
      {"port negative", two, kInit | kSetup, -22090},
      {"port NaN", two, kInit | kSetup, std::nan("")},
      {"nothing listening", two, kInit | kSetup, double(closedPort)},
      {"after ZPClose", two, normal | kCloseFirst},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeServer fake([](const std::vector<TZPCommand>&, int) { return Send(FakeServer::Answer({{A, 0}, {B, 10}})); });
    StoreIds(c.ids);
    if (c.steps & kInit) Lib().Init(c.steps & kServerPort ? fake.port() : c.port);
    if (c.steps & kSetup) Lib().CalcSetup(c.count);
    if (c.steps & kCloseFirst) Lib().Close();
    const auto in = Inputs(2);
    std::vector<double> out = Untouched(10);
    EXPECT_EQ(Lib().Calc(c.steps & kNoInputs ? nullptr : in.data(), c.inputCount, out.data(), c.outputCount), -1.0);
    // A refused call must leave the whole output array alone.
    EXPECT_EQ(out, Untouched(10));
    Lib().Close();
    // ZPInit itself connects, so a case with a usable port shows one connection although its
    // ZPCalc is refused.
    const int connections = (c.steps & kInit) && (c.steps & kServerPort) ? 1 : 0;
    EXPECT_TRUE(fake.WaitConnections(connections));
    // After ZPClose the server must see that connection end.
    EXPECT_TRUE(fake.WaitClosed(connections));
    EXPECT_EQ(fake.Connections(), connections);
    EXPECT_EQ(fake.BytesReceived(), 0u);
  }
}

// A short, late or overlong answer must never be read as part of the next one.
TEST_F(ClientTest, StaleBytesNeverBecomeTheNextAnswer) {
  struct Case {
    const char* name;
    double devCount;
    FakeServer::Reply first;
    double firstResult;
    std::vector<double> firstOutputs;
    int connections;  // after the second call
  };
  const auto two = FakeServer::Answer({{A, 0}, {B, 10}});
  // Two parts of one answer, cut at byte 200, for the cases where it arrives incomplete or late.
  const std::vector<uint8_t> half(two.begin(), two.begin() + 200), rest(two.begin() + 200, two.end());
  // In all four cases the first connection can no longer be used, so the second call must open
  // another: two connections in total. In the last case the first call succeeds, because the one
  // counted device is answered, but the surplus bytes would otherwise be read as the start of the
  // next answer.
  const Case cases[] = {
      {"server closes mid-answer", 2, {{half}, 0, true}, -1.0, Untouched(10), 2},
      {"server closes without an answer (a failed request)", 2, {{}, 0, true}, -1.0, Untouched(10), 2},
      {"rest arrives after the time-out", 2, {{half, rest}, ZPSession::kAnswerTimeoutMs + 800, false}, -1.0,
       Untouched(10), 2},
      {"answer longer than the count", 1, {{two}, 0, false}, 1.0, Concat({Values(0), Untouched(5)}), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeServer server([&](const std::vector<TZPCommand>&, int request) {
      // Later answers start at 100, so any value left from the first one (1 to 15) would show in
      // the outputs.
      return request == 0 ? c.first : Send(FakeServer::Answer({{A, 100}, {B, 110}}));
    });
    StoreIds(Line(A) + "\r\n" + Line(B));
    Lib().Init(server.port());
    Lib().CalcSetup(c.devCount);
    const auto in = Inputs(2);
    std::vector<double> out = Untouched(10);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Lib().Calc(in.data(), 0, out.data(), 0), c.firstResult);
    // A closed connection ends the call at once, not at the time limit.
    if (c.first.close)
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(ZPSession::kAnswerTimeoutMs / 2));
    EXPECT_EQ(out, c.firstOutputs);

    out = Untouched(10);
    EXPECT_EQ(Lib().Calc(in.data(), 0, out.data(), 0), 1.0);
    EXPECT_EQ(out, c.devCount == 2 ? Concat({Values(100), Values(110)}) : Concat({Values(100), Untouched(5)}));
    EXPECT_EQ(server.Connections(), c.connections);
    Lib().Close();
  }
}

// The time limit holds for the call as a whole: connecting again to a server
// that is slow to accept, and then its late answer, end the call at the limit,
// although neither step alone passes it.
TEST_F(ClientTest, TimeLimitHoldsForTheWholeCall) {
  using Clock = std::chrono::steady_clock;
  FakeServer server([](const std::vector<TZPCommand>&, int request) {
    FakeServer::Reply r;
    if (request == 0) {
      r.close = true;  // no answer: the connection closes
    } else {
      // The empty first piece puts the pause before the answer, which therefore comes about 8 s
      // after the request.
      r.pieces = {{}, FakeServer::Answer({{A, 0}})};
      r.pauseMs = 8000;
    }
    return r;
  });
  StoreIds(Line(A));
  Lib().Init(server.port());
  Lib().CalcSetup(1);
  const auto in = Inputs(1);
  std::vector<double> out = Untouched(5);
  EXPECT_EQ(Lib().Calc(in.data(), 0, out.data(), 0), -1.0);
  // The second call must start without a connection, or it would not have to wait for the full
  // queue.
  ASSERT_TRUE(server.WaitClosed(1));

  // A full listen queue: the next connection attempt waits for the repeat of
  // its handshake (after 1 s and 3 s); the server accepts again after 2 s.
  server.SetAccepting(false);
  std::vector<int> queued;
  for (int i = 0; i < 12; ++i) {
    // Non-blocking, so that connect() returns at once even when the queue is full. The sockets
    // stay open until the call has ended and so keep their places.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(server.port());
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    queued.push_back(fd);
  }
  // Gives the handshakes time to fill the queue before the measured call starts.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // Needs its own thread because ZPCalc blocks this one. The repeat at 3 s is the first to find
  // the server accepting; with the 8 s pause that makes about 11 s. The time limit must lie
  // between 8 and 11 s for this test to prove its point.
  std::thread reopen([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    server.SetAccepting(true);
  });
  const auto start = Clock::now();
  const double result = Lib().Calc(in.data(), 0, out.data(), 0);
  const auto elapsed = Clock::now() - start;
  // Must come before any check that could leave the test: destroying a thread that is not joined
  // ends the process.
  reopen.join();
  for (int fd : queued) close(fd);
  EXPECT_EQ(result, -1.0);
  EXPECT_EQ(out, Untouched(5));
  // Without a second request, the -1 would come from the connection attempt alone and say nothing
  // about the sum of both steps.
  EXPECT_GE(server.Requests().size(), 2u) << "the second request never reached the server";
  // The 1.5 s on top allow for a busy machine.
  EXPECT_LT(elapsed, std::chrono::milliseconds(ZPSession::kAnswerTimeoutMs + 1500));
  Lib().Close();
}

TEST_F(ClientTest, SecondInitReleasesTheFirst) {
  FakeServer server([](const std::vector<TZPCommand>&, int) { return Send(FakeServer::Answer({{A, 0}})); });
  StoreIds(Line(A));
  Lib().Init(server.port());
  Lib().CalcSetup(1);
  Lib().Init(server.port());
  EXPECT_TRUE(server.WaitClosed(1));
  EXPECT_TRUE(server.WaitConnections(2));

  // The new state starts without a device count.
  const auto in = Inputs(1);
  std::vector<double> out = Untouched(5);
  // The count given before the second ZPInit is gone with the old session, so this call is
  // refused.
  EXPECT_EQ(Lib().Calc(in.data(), 0, out.data(), 0), -1.0);
  Lib().CalcSetup(1);
  EXPECT_EQ(Lib().Calc(in.data(), 0, out.data(), 0), 1.0);
  EXPECT_EQ(out, Values(0));
  ASSERT_EQ(server.Requests().size(), 1u);
  // Connections are numbered from 0, so the one request came over the second connection.
  EXPECT_EQ(server.Requests()[0].connection, 1);
}

TEST_F(ClientTest, DeviceIdsReadAtInitAndWrittenAtClose) {
  struct Case {
    const char* name;
    QVariant stored;
    size_t requestRecords;
    QVariant afterClose;
  };
  const QString a = QString::fromStdString(Line(A)), b = QString::fromStdString(Line(B));
  // Closing writes the list back with CR LF line ends, whatever it was read with. A missing value
  // or one that is not a string counts as an empty list: the request has 8 records, and an empty
  // string is stored.
  const Case cases[] = {
      {"CR LF lines", a + "\r\n" + b, 10, a + "\r\n" + b},
      {"LF lines", a + "\n" + b, 10, a + "\r\n" + b},
      {"missing", QVariant(), 8, QString()},
      {"no string", QStringList{a, b}, 8, QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeServer server([](const std::vector<TZPCommand>&, int) { return Send(FakeServer::Answer({{A, 0}, {B, 10}})); });
    StoreIds(c.stored);
    Lib().Init(server.port());
    Lib().CalcSetup(2);
    const auto in = Inputs(2);
    std::vector<double> out = Untouched(10);
    // The result is ignored because it differs between the cases; what matters here is the size of
    // the request.
    Lib().Calc(in.data(), 0, out.data(), 0);
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].bytes.size(), c.requestRecords * kZPCommandSize);
    Lib().Close();
    const QVariant after = StoredIds();
    // A missing key would also read as empty text, so the type shows that a string was really
    // written.
    EXPECT_EQ(after.typeId(), QMetaType::QString);
    EXPECT_EQ(after.toString(), c.afterClose.toString());
  }
}

// Under the offscreen platform nobody could close a modal window: the windows
// are built but not shown, and the functions keep their results.
TEST_F(ClientTest, WindowsWithoutAScreen) {
  // Sets a known locale first, because creating a Qt application on Unix switches the process to
  // the locale of the environment.
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(Lib().Config(), 1.0);  // before ZPInit
  Lib().About();
  FakeServer server([](const std::vector<TZPCommand>&, int) { return Send(FakeServer::Answer({{A, 0}})); });
  StoreIds(Line(A));
  Lib().Init(server.port());
  EXPECT_EQ(Lib().Config(), 1.0);
  Lib().About();
  EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");  // the host's locale stays

  Lib().CalcSetup(1);
  const auto in = Inputs(1);
  std::vector<double> out = Untouched(5);
  // Opening the windows must not disturb the session that is in use.
  EXPECT_EQ(Lib().Calc(in.data(), 0, out.data(), 0), 1.0);
  EXPECT_EQ(out, Values(0));

  // A new session after ZPClose builds its windows again.
  Lib().Close();
  Lib().Init(server.port());
  EXPECT_EQ(Lib().Config(), 1.0);
  Lib().About();
}

namespace {
// Same format as the output of zp_host, so both sides compare exact values: 1.0 becomes
// 3ff0000000000000. The buffer holds 16 digits and the terminator.
std::string Bits(double d) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(std::bit_cast<uint64_t>(d)));
  return buf;
}

// Runs zp_host with the given environment changes; returns its exit status and output.
std::pair<int, std::string> RunHost(const std::vector<std::string>& args, const std::vector<std::string>& unset,
                                    const std::vector<std::string>& set) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool drop = false;
    for (const auto& u : unset) drop = drop || u == name;
    // A variable that is about to be set is dropped first, so the child does not get two entries
    // with the same name.
    for (const auto& s : set) drop = drop || s.substr(0, s.find('=')) == name;
    if (!drop) env.push_back(entry);
  }
  env.insert(env.end(), set.begin(), set.end());
  std::vector<char*> envp, argv;
  // envp and argv point into the strings of env and full, so those vectors must not change from
  // here until the spawn.
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> full = {ZP_HOST_PATH};
  full.insert(full.end(), args.begin(), args.end());
  for (auto& a : full) argv.push_back(a.data());
  argv.push_back(nullptr);

  int pipeFds[2];
  // O_CLOEXEC keeps both pipe ends out of the child. The copy that dup2 makes as descriptor 1 does
  // not inherit the flag, so standard output stays connected.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return {-1, ""};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  pid_t pid;
  const int rc = posix_spawn(&pid, ZP_HOST_PATH, &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent has to give up its write end, or read() below would never report the end of the
  // output.
  close(pipeFds[1]);
  if (rc != 0) {
    close(pipeFds[0]);
    return {-1, ""};
  }
  std::string output;
  char buf[4096];
  for (;;) {
    pollfd p{pipeFds[0], POLLIN, 0};
    // The 30 s apply to each wait for output, not to the whole run. A silent child is killed, so
    // that waitpid() below cannot hang.
    if (poll(&p, 1, 30000) <= 0) {
      kill(pid, SIGKILL);
      break;
    }
    const ssize_t n = read(pipeFds[0], buf, sizeof buf);
    if (n <= 0) break;
    output.append(buf, static_cast<size_t>(n));
  }
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal gives 128 plus the signal number, as in a shell: SIGKILL (9) gives
  // 137.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), output};
}
}  // namespace

// A C host program loads the library with dlopen() and calls it, on machines with
// and without a display: the windows never show there and nothing ends the host.
TEST(ZephalonLibHost, CProgramWithoutDisplay) {
  struct Case {
    const char* name;
    std::vector<std::string> set;
  } cases[] = {
      {"no display at all", {}},
      {"offscreen platform", {"QT_QPA_PLATFORM=offscreen"}},
      {"X server not reachable", {"QT_QPA_PLATFORM=xcb", "DISPLAY=:97"}},
      {"Wayland compositor not reachable", {"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=wayland-97"}},
  };
  FakeServer server([](const std::vector<TZPCommand>&, int) { return Send(FakeServer::Answer({{C, 0}, {A, 50}})); });
  // The host process reads this list from the shared settings and writes it back on closing. It
  // already has CR LF line ends, so every case finds the same text.
  StoreIds(Line(A) + "\r\n" + Line(C));
  // Port and device count travel as bit patterns, but the number of outputs is plain decimal: two
  // devices with five values each.
  std::vector<std::string> args = {ZEPHALONLIB_PATH, Bits(server.port()), Bits(2), "10"};
  for (double v : Inputs(2)) args.push_back(Bits(v));
  std::string expect = "config " + Bits(1.0) + "\nresult " + Bits(1.0) + "\n";
  // The server answers C before A while the list has A first, so the values based on 50 come
  // before those based on 0.
  for (double v : Concat({Values(50), Values(0)})) expect += "out " + Bits(v) + "\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the display settings of the machine running the tests; the case then adds its own.
    auto [status, output] =
        RunHost(args, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"}, c.set);
    // An abort inside the library would appear here as 128 plus the signal number.
    EXPECT_EQ(status, 0);
    EXPECT_EQ(output, expect);
  }
  // One server serves all the host processes, and each must have sent exactly one request.
  EXPECT_EQ(server.Requests().size(), std::size(cases));
}
