// ice51: plays the in-circuit emulator on a pseudo-terminal so the
// workbench's link can be used and tested without the hardware.
//
// Prints the slave device path as the first line of stdout, then one line
// per event (initialisation steps, starts, stops, errors). Runs until
// SIGINT, SIGTERM or SIGHUP.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "IceEmulator.h"

namespace {

volatile sig_atomic_t g_quit = 0;
void OnSignal(int) { g_quit = 1; }

void Usage(FILE* to) {
  std::fprintf(to,
               "usage: ice51 [options]\n"
               "  --link PATH         create a symbolic link PATH -> the pseudo-terminal (e.g.\n"
               "                      ~/.config/Workbench51/workbench51/COM1)\n"
               "  --quiet             print only the device path\n"
               "fault injection (replies are counted from 1, resynchronisation pings excluded):\n"
               "  --drop-reply N      send nothing for reply N\n"
               "  --short-reply N     send reply N one byte short\n"
               "  --bad-ping          answer resynchronisation pings wrongly\n"
               "  --silent-after N    answer nothing after N replies\n"
               "  --call-vector HEX   report a pending call to this vector in every stop record\n"
               "  --delay-reply N MS  send reply N only MS milliseconds late\n");
}

bool ParseNumber(const char* text, int base, long& out) {
  char* end = nullptr;
  errno = 0;
  out = std::strtol(text, &end, base);
  return errno == 0 && end != text && *end == '\0' && out >= 0;
}

bool WriteAll(int fd, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, 100);
      if (g_quit) return false;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  wb51::ice::TFaults faults;
  std::string linkPath;
  bool quiet = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](long& out, int base = 10) {
      if (i + 1 >= argc || !ParseNumber(argv[i + 1], base, out)) {
        std::fprintf(stderr, "ice51: %s needs a number\n", a.c_str());
        std::exit(2);
      }
      ++i;
    };
    long n = 0;
    if (a == "--help" || a == "-h") {
      Usage(stdout);
      return 0;
    } else if (a == "--link" && i + 1 < argc) {
      linkPath = argv[++i];
    } else if (a == "--quiet") {
      quiet = true;
    } else if (a == "--drop-reply") {
      value(faults.DropReply);
    } else if (a == "--short-reply") {
      value(faults.ShortReply);
    } else if (a == "--bad-ping") {
      faults.BadPing = true;
    } else if (a == "--silent-after") {
      value(faults.SilentAfter);
    } else if (a == "--delay-reply") {
      value(faults.DelayReply);
      value(faults.DelayMs);
    } else if (a == "--call-vector") {
      value(n, 16);
      faults.CallVector = static_cast<uint8_t>(n);
    } else {
      std::fprintf(stderr, "ice51: unknown option %s\n", a.c_str());
      Usage(stderr);
      return 2;
    }
  }

  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    std::perror("ice51: pseudo-terminal");
    return 1;
  }
  const char* slaveName = ptsname(master);
  if (!slaveName) {
    std::perror("ice51: ptsname");
    return 1;
  }
  const std::string slave = slaveName;
  // Keep one slave descriptor open so the master never sees a hang-up
  // while the workbench closes and reopens the port.
  const int keep = open(slave.c_str(), O_RDWR | O_NOCTTY);
  if (keep < 0) {
    std::perror("ice51: open slave");
    return 1;
  }
  termios tio{};
  if (tcgetattr(keep, &tio) == 0) {
    cfmakeraw(&tio);
    cfsetispeed(&tio, B19200);
    cfsetospeed(&tio, B19200);
    tcsetattr(keep, TCSANOW, &tio);
  }
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);

  if (!linkPath.empty()) {
    unlink(linkPath.c_str());
    if (symlink(slave.c_str(), linkPath.c_str()) != 0) {
      std::fprintf(stderr, "ice51: cannot create link %s: %s\n", linkPath.c_str(), std::strerror(errno));
      return 1;
    }
  }

  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
  signal(SIGPIPE, SIG_IGN);

  std::printf("%s\n", slave.c_str());
  std::fflush(stdout);

  wb51::ice::TIceEmulator emu(faults);
  if (!quiet)
    emu.Log = [](const std::string& line) {
      std::printf("%s\n", line.c_str());
      std::fflush(stdout);
    };

  // An incomplete command that gets no further bytes for this long is
  // dropped, so a host that gave up mid-frame cannot leave the parser stuck.
  constexpr auto PartialTimeout = std::chrono::milliseconds(500);
  // A frame arrives in one piece or within a few milliseconds; a lone
  // resynchronisation ping is answered after this much quiet.
  constexpr auto PingSettle = std::chrono::milliseconds(20);
  auto lastInput = std::chrono::steady_clock::now();
  uint8_t buf[4096];
  while (!g_quit) {
    pollfd p{master, POLLIN, 0};
    const int ready = poll(&p, 1, emu.Running() ? 0 : emu.HasPartialCommand() ? 10 : 200);
    if (ready < 0 && errno != EINTR) break;
    if (ready > 0 && (p.revents & POLLIN)) {
      const ssize_t n = read(master, buf, sizeof buf);
      if (n > 0) {
        emu.Feed(buf, static_cast<size_t>(n));
        lastInput = std::chrono::steady_clock::now();
      }
    }
    const auto quiet = std::chrono::steady_clock::now() - lastInput;
    if (emu.HasPartialCommand() && quiet > PingSettle) emu.CompleteQuietPing();
    if (emu.HasPartialCommand() && quiet > PartialTimeout) emu.DiscardPartialCommand();
    if (emu.Running()) emu.Run(20000);
    const std::vector<uint8_t> out = emu.TakeOutput();
    std::this_thread::sleep_for(emu.TakeReplyDelay());
    if (!out.empty() && !WriteAll(master, out)) break;
  }

  if (!linkPath.empty()) unlink(linkPath.c_str());
  close(keep);
  close(master);
  return 0;
}
