// Printing through a real CUPS scheduler: a private cupsd (own configuration and socket) with
// one queue whose device is a file. The printer list, the default printer and a submitted job
// with its copies, sides and media are checked against what the scheduler reports.
#include <cups/cups.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/Printers.h"
#include "platform/Process.h"
#include "support/Tools.h"
#include "support/TestDir.h"

namespace lw::test {
namespace {

// Fixture that owns one cupsd child per test; FPid stays -1 unless Start forked, and TearDown
// sends SIGTERM and then reaps the child so no scheduler outlives its test.
class CupsScheduler : public ::testing::Test {
 protected:
  void TearDown() override {
    if (FPid > 0) {
      kill(FPid, SIGTERM);
      waitpid(FPid, nullptr, 0);
    }
  }

  /// Starts cupsd on a socket in the test folder; false when it does not come up.
  bool Start(const std::string& cupsd) {
    // These folders are named in cups-files.conf below and must exist before cupsd reads it.
    for (const char* sub : {"spool", "cache", "state", "log", "tmp"}) dir.MakeDir(sub);
    const std::string root = dir.Path();
    // cupsd listens only on a socket inside the test folder, and the Location and Policy blocks
    // allow all requests, including those to /admin that lpadmin sends.
    dir.WriteFile("cupsd.conf", "Listen " + root + "/cups.sock\nLogLevel warn\nWebInterface No\n"
                                "Browsing No\nDefaultAuthType None\n<Location />\n  Order allow,deny\n"
                                "  Allow all\n</Location>\n<Location /admin>\n  Order allow,deny\n"
                                "  Allow all\n</Location>\n<Policy default>\n  <Limit All>\n"
                                "    Order deny,allow\n  </Limit>\n</Policy>\n");
    std::string files = "FileDevice Yes\nServerRoot " + root + "\nRequestRoot " + root +
                        "/spool\nCacheDir " + root + "/cache\nStateDir " + root + "/state\nTempDir " +
                        root + "/tmp\nErrorLog " + root + "/log/error_log\nAccessLog " + root +
                        "/log/access_log\nPageLog " + root + "/log/page_log\n";
    if (geteuid() == 0) {
      // The scheduler refuses to run its jobs as root.
      files += "User lp\nGroup lp\n";
      // Under root the jobs run as lp, which must be able to write to these folders and to pass
      // through the test folder itself.
      for (const char* sub : {"spool", "tmp", "cache"})
        std::filesystem::permissions(dir / sub, std::filesystem::perms::all);
      std::filesystem::permissions(root, std::filesystem::perms::owner_all | std::filesystem::perms::group_exec |
                                             std::filesystem::perms::others_exec);
    }
    dir.WriteFile("cups-files.conf", files);
    // The child execs cupsd with -f so it stays in the foreground, which makes FPid the scheduler
    // itself and lets TearDown's SIGTERM reach it.
    FPid = fork();
    if (FPid == 0) {
      const std::string c = root + "/cupsd.conf", s = root + "/cups-files.conf";
      execl(cupsd.c_str(), cupsd.c_str(), "-f", "-c", c.c_str(), "-s", s.c_str(), static_cast<char*>(nullptr));
      // _exit skips the atexit handlers and test state that the forked copy inherited when exec
      // fails.
      _exit(127);
    }
    Socket = root + "/cups.sock";
    // Polls up to 100 times at 50 ms, about 5 seconds, and treats the socket file appearing as the
    // scheduler being ready.
    for (int i = 0; i < 100 && !std::filesystem::exists(Socket); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return std::filesystem::exists(Socket);
  }

  TestDir dir;
  std::string Socket;

 private:
  pid_t FPid = -1;
};

TEST_F(CupsScheduler, PrintersAndAJobWithCopiesSidesAndMedia) {
  LW_FIND_TOOL(cupsd, "cupsd");
  LW_FIND_TOOL(lpadmin, "lpadmin");
  ASSERT_TRUE(Start(cupsd));
  // cupsSetServer with a socket path points this process's CUPS client calls, including the
  // printer system and cupsDoRequest below, at the private scheduler.
  cupsSetServer(Socket.c_str());
  auto printers = CreateCupsPrinterSystem();
  EXPECT_TRUE(printers->PrinterNames().empty());  // no queue yet: nothing to print on

  ProcessOptions options;
  // lpadmin runs as a separate process, so it finds the socket through CUPS_SERVER instead of
  // through cupsSetServer.
  options.Environment = {"CUPS_SERVER=" + Socket, "PATH=/usr/sbin:/usr/bin:/bin"};
  options.MaxErrorBytes = 4096;
  // The queue writes its output to job.out in the test folder.
  const std::string device = "file://" + dir / "job.out";
  // -E enables the new queue and makes it accept jobs, so Submit below can queue on it.
  ProcessResult added = RunProcess(lpadmin, {"-p", "Buero", "-v", device, "-E"}, options);
  ASSERT_TRUE(added.Succeeded()) << added.ErrorOutput;
  added = RunProcess(lpadmin, {"-d", "Buero"}, options);
  ASSERT_TRUE(added.Succeeded()) << added.ErrorOutput;
  EXPECT_EQ(printers->PrinterNames(), std::vector<std::string>{"Buero"});
  EXPECT_EQ(printers->DefaultPrinter(), "Buero");
  EXPECT_TRUE(printers->Capabilities("Buero").Bins.empty());  // a file has no paper sources
  // A name the scheduler does not know also yields an empty bin list.
  EXPECT_TRUE(printers->Capabilities("Weg").Bins.empty());

  // A minimal PDF is enough because only the job's attributes are checked, not the printed output.
  const std::string pdf = dir.WriteFile("seite.pdf", "%PDF-1.4\n%%EOF\n");
  PrintJob job;
  job.Printer = "Buero";
  job.FileName = pdf;
  job.Title = "Liste";
  job.Copies = 2;
  // Duplex 1 is expected to reach the scheduler as two-sided-long-edge.
  job.Duplex = 1;
  job.Media = "iso_a4_210x297mm";
  std::string error;
  ASSERT_TRUE(printers->Submit(job, error)) << error;

  // The job as the scheduler keeps it.
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOBS);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, "ipp://localhost/printers/Buero");
  // which-jobs all keeps the job listed even after it has already been written to the file device.
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "all");
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  static const char* const wanted[] = {"copies", "sides", "media", "job-name"};
  // requested-attributes limits the reply to the four attributes checked below; the count 4
  // matches the size of wanted.
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 4, nullptr, wanted);
  // cupsDoRequest frees the request itself, so only the response is deleted afterwards.
  ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
  ASSERT_NE(response, nullptr) << cupsLastErrorString();
  ipp_attribute_t* copies = ippFindAttribute(response, "copies", IPP_TAG_ZERO);
  ipp_attribute_t* sides = ippFindAttribute(response, "sides", IPP_TAG_ZERO);
  ipp_attribute_t* media = ippFindAttribute(response, "media", IPP_TAG_ZERO);
  ipp_attribute_t* name = ippFindAttribute(response, "job-name", IPP_TAG_ZERO);
  std::string seen;
  // The names of all attributes received are collected so that a failing assertion shows what the
  // scheduler actually sent.
  for (ipp_attribute_t* a = ippFirstAttribute(response); a; a = ippNextAttribute(response))
    if (ippGetName(a)) seen += std::string(ippGetName(a)) + " ";
  ASSERT_TRUE(copies && sides && media && name) << seen;
  EXPECT_EQ(ippGetInteger(copies, 0), 2);
  EXPECT_STREQ(ippGetString(sides, 0, nullptr), "two-sided-long-edge");
  EXPECT_STREQ(ippGetString(media, 0, nullptr), "iso_a4_210x297mm");
  EXPECT_STREQ(ippGetString(name, 0, nullptr), "Liste");
  ippDelete(response);
}

}  // namespace
}  // namespace lw::test
