#include "system/spawn_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "system/file_descriptor.h"
#include "system/signal_cleanup.h"

namespace zem {
namespace {

using Steady = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

// How often keepWaiting is asked; also the longest sleep between looks at the child where the
// kernel gives no pidfd to wake us when it ends.
constexpr Milliseconds kTick{25};
// How long a program has after SIGTERM before SIGKILL follows.
constexpr Milliseconds kGrace{500};
constexpr Milliseconds kGraceStep{10};
constexpr std::size_t kChunk = std::size_t{16} * 1024;
// Once the program has ended, its outputs are read to empty; a process that left its group
// and keeps writing could fill them for ever, so the reading stops after this many chunks.
constexpr int kMostDrainReads = 256;

// Signals that end us: held back while a child starts, until its group is registered to be
// ended with us.
constexpr std::array kEndingSignals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
// The child gets these with their default action even where we ignore them (the terminal
// backend ignores SIGPIPE, and an ignored signal stays ignored across exec).
constexpr std::array kDefaultSignals = {SIGPIPE, SIGTERM, SIGHUP, SIGINT, SIGQUIT};

template <std::size_t N>
sigset_t signalSet(const std::array<int, N>& signals) {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : signals) sigaddset(&set, signal);
  return set;
}

struct Pipe {
  FileDescriptor read;
  FileDescriptor write;
};

// Both ends close on exec: the child gets its own copies through dup2 alone.
bool makePipe(Pipe& pipe) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return false;
  pipe.read = FileDescriptor(ends[0]);
  pipe.write = FileDescriptor(ends[1]);
  return true;
}

void setNonBlocking(const FileDescriptor& fd) {
  ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) | O_NONBLOCK);
}

// A descriptor that becomes readable when the process ends, where the kernel has them.
FileDescriptor openPidfd(pid_t pid) {
#ifdef SYS_pidfd_open
  return FileDescriptor(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
#else
  (void)pid;
  return FileDescriptor();
#endif
}

// Strings as exec wants them: a null-terminated array of pointers into strings kept here.
class ExecStrings {
 public:
  explicit ExecStrings(std::vector<std::string> strings) : strings_(std::move(strings)) {
    for (std::string& s : strings_) pointers_.push_back(s.data());
    pointers_.push_back(nullptr);
  }
  char* const* get() const { return pointers_.data(); }

 private:
  std::vector<std::string> strings_;
  std::vector<char*> pointers_;
};

std::vector<std::string> argumentsOf(const ProgramRequest& request) {
  std::vector<std::string> arguments{request.program};
  arguments.insert(arguments.end(), request.arguments.begin(), request.arguments.end());
  return arguments;
}

std::string_view nameOf(std::string_view entry) {
  return entry.substr(0, entry.find('='));
}

std::vector<std::string> environmentOf(const ProgramRequest& request) {
  std::vector<std::string> entries;
  if (request.inheritEnvironment) {
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string_view inherited(*entry);
      const bool changed = std::any_of(
          request.environment.begin(), request.environment.end(),
          [inherited](const std::string& set) { return nameOf(set) == nameOf(inherited); });
      if (!changed) entries.emplace_back(inherited);
    }
  }
  entries.insert(entries.end(), request.environment.begin(), request.environment.end());
  return entries;
}

// The spawn settings, freed again once the child has been started.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSetup() {
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// The three ends the child gets as its standard input, output and error.
struct ChildEnds {
  int input;
  int output;
  int errors;
};

// A started program and its process group. Going out of scope ends the group and reaps the
// program, so nothing it started outlives the run, however the run ends.
class Child {
 public:
  Child(const ProgramRequest& request, ChildEnds ends);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool started() const { return pid_ > 0; }
  /// The errno of a program that could not be started.
  int error() const { return error_; }
  int pidfd() const { return pidfd_.get(); }
  /// It has ended; it stays unreaped, so its process group cannot be reused meanwhile.
  bool ended() const;
  /// SIGTERM to the group (SIGCONT too, for members stopped at the terminal), and up to the
  /// grace for the program to end.
  void stop() const;
  /// SIGKILL to whatever is left of the group.
  void killGroup() const { ::kill(-pid_, SIGKILL); }
  /// Collects how it ended; after killGroup, or once it has ended.
  void reap(ProgramResult& result);

 private:
  void wait(Milliseconds time) const;

  pid_t pid_ = -1;
  int error_ = 0;
  FileDescriptor pidfd_;
  std::optional<EndGroupOnSignal> endWithUs_;
  bool reaped_ = false;
};

Child::Child(const ProgramRequest& request, ChildEnds ends) {
  const ExecStrings arguments(argumentsOf(request));
  const ExecStrings environment(environmentOf(request));
  SpawnSetup setup;
  posix_spawn_file_actions_adddup2(&setup.actions, ends.input, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&setup.actions, ends.output, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&setup.actions, ends.errors, STDERR_FILENO);

  // A signal that came between the start and the registration would leave the child behind.
  const sigset_t ending = signalSet(kEndingSignals);
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &ending, &before);
  const sigset_t defaults = signalSet(kDefaultSignals);
  posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
  posix_spawnattr_setsigmask(&setup.attributes, &before);
  posix_spawnattr_setpgroup(&setup.attributes, 0);
  posix_spawnattr_setflags(&setup.attributes,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  error_ = posix_spawnp(&pid, request.program.c_str(), &setup.actions, &setup.attributes,
                        arguments.get(), environment.get());
  if (error_ == 0) {
    pid_ = pid;
    endWithUs_.emplace(pid);
    pidfd_ = openPidfd(pid);
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

Child::~Child() {
  if (!started() || reaped_) return;
  killGroup();
  ProgramResult ignored;
  reap(ignored);
}

bool Child::ended() const {
  siginfo_t info{};
  if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
    // Gone from under us (reaped elsewhere): waiting on would never end.
    return errno != EINTR;
  }
  return info.si_pid == pid_;
}

void Child::wait(Milliseconds time) const {
  pollfd ended{pidfd(), POLLIN, 0};
  ::poll(&ended, pidfd() >= 0 ? 1 : 0, static_cast<int>(std::ceil(time.count())));
}

void Child::stop() const {
  ::kill(-pid_, SIGTERM);
  ::kill(-pid_, SIGCONT);
  const auto end = Steady::now() + std::chrono::duration_cast<Steady::duration>(kGrace);
  while (!ended()) {
    const Milliseconds left = end - Steady::now();
    if (left.count() <= 0) return;
    wait(std::min(left, kGraceStep));
  }
}

void Child::reap(ProgramResult& result) {
  // The group is no longer ours to end once the program is reaped: its number may be reused.
  endWithUs_.reset();
  int status = 0;
  pid_t got = -1;
  while ((got = ::waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
  }
  reaped_ = true;
  if (got != pid_) return;
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
}

// Our ends of the child's three streams: its input fed, its outputs collected, none of them
// ever blocking.
class Streams {
 public:
  Streams(const ProgramRequest& request, Pipe& input, Pipe& output, Pipe& errors);

  /// Waits up to the time for a stream to be ready or the pidfd to fire, then moves what can
  /// be moved: one chunk each, so that a flood of output never keeps the caller waiting.
  void step(int pidfd, Milliseconds time);
  /// Takes what is left in the outputs, without waiting.
  void drain();
  /// Bytes of the input the program has not read.
  std::size_t inputLeft() const;
  void moveOutputsTo(ProgramResult& result);

 private:
  void feed();
  bool collect(FileDescriptor& from, std::string& into) const;

  const std::string& input_;
  std::size_t written_ = 0;
  std::size_t limit_;
  FileDescriptor inputEnd_;
  // Kept open, so that writes never raise SIGPIPE and what the program left unread can be
  // counted once it has ended.
  FileDescriptor inputUnread_;
  FileDescriptor output_;
  FileDescriptor errors_;
  std::string outputText_;
  std::string errorsText_;
};

Streams::Streams(const ProgramRequest& request, Pipe& input, Pipe& output, Pipe& errors)
    : input_(request.input),
      limit_(request.outputLimit),
      inputEnd_(std::move(input.write)),
      inputUnread_(std::move(input.read)),
      output_(std::move(output.read)),
      errors_(std::move(errors.read)) {
  for (const FileDescriptor* fd : {&inputEnd_, &output_, &errors_}) setNonBlocking(*fd);
  if (input_.empty()) inputEnd_.reset();
}

void Streams::step(int pidfd, Milliseconds time) {
  std::vector<pollfd> ready;
  if (pidfd >= 0) ready.push_back({pidfd, POLLIN, 0});
  if (inputEnd_) ready.push_back({inputEnd_.get(), POLLOUT, 0});
  for (const FileDescriptor* fd : {&output_, &errors_}) {
    if (*fd) ready.push_back({fd->get(), POLLIN, 0});
  }
  if (::poll(ready.data(), ready.size(), static_cast<int>(std::ceil(time.count()))) <= 0) return;
  // A descriptor that is not ready just says EAGAIN.
  feed();
  collect(output_, outputText_);
  collect(errors_, errorsText_);
}

void Streams::drain() {
  for (int read = 0; read < kMostDrainReads; ++read) {
    const bool more = collect(output_, outputText_);
    if (!collect(errors_, errorsText_) && !more) return;
  }
}

std::size_t Streams::inputLeft() const {
  int unread = 0;
  if (::ioctl(inputUnread_.get(), FIONREAD, &unread) != 0) unread = 0;
  return input_.size() - written_ + static_cast<std::size_t>(unread);
}

void Streams::moveOutputsTo(ProgramResult& result) {
  result.output = std::move(outputText_);
  result.errors = std::move(errorsText_);
}

void Streams::feed() {
  if (!inputEnd_) return;
  const ssize_t sent = ::write(inputEnd_.get(), input_.data() + written_, input_.size() - written_);
  if (sent > 0) written_ += static_cast<std::size_t>(sent);
  // The end of the input is the program's cue that there is no more.
  if (written_ == input_.size()) inputEnd_.reset();
}

// One chunk at most; true when something came.
bool Streams::collect(FileDescriptor& from, std::string& into) const {
  if (!from) return false;
  std::array<char, kChunk> buffer;
  const ssize_t got = ::read(from.get(), buffer.data(), buffer.size());
  if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) from.reset();
  if (got <= 0) return false;
  const std::size_t room = limit_ - std::min(limit_, into.size());
  into.append(buffer.data(), std::min(room, static_cast<std::size_t>(got)));
  return true;
}

// Waits for the program to end by itself; the failure when it had to be stopped.
RunFailure waitForEnd(const ProgramRequest& request, Child& child, Streams& streams) {
  const auto start = Steady::now();
  auto nextCheck = start + std::chrono::duration_cast<Steady::duration>(kTick);
  while (!child.ended()) {
    const auto now = Steady::now();
    Milliseconds wait = nextCheck - now;
    if (request.timeoutSeconds) {
      const Milliseconds left =
          std::chrono::duration<double>(*request.timeoutSeconds) - (now - start);
      if (left.count() <= 0) {
        child.stop();
        return RunFailure::TimedOut;
      }
      wait = std::min(wait, left);
    }
    if (wait.count() <= 0) {
      if (request.keepWaiting && !request.keepWaiting()) {
        child.stop();
        return RunFailure::Cancelled;
      }
      nextCheck = now + std::chrono::duration_cast<Steady::duration>(kTick);
      continue;
    }
    streams.step(child.pidfd(), wait);
  }
  return RunFailure::None;
}

RunFailure startFailure(int error) {
  return error == ENOENT ? RunFailure::NotFound : RunFailure::CouldNotStart;
}

}  // namespace

ProgramResult SpawnRunner::run(const ProgramRequest& request) {
  ProgramResult result;
  Pipe input;
  Pipe output;
  Pipe errors;
  if (!makePipe(input) || !makePipe(output) || !makePipe(errors)) {
    result.error = errno;
    result.failure = RunFailure::CouldNotStart;
    return result;
  }
  Child child(request, {input.read.get(), output.write.get(), errors.write.get()});
  if (!child.started()) {
    result.error = child.error();
    result.failure = startFailure(child.error());
    return result;
  }
  // Only the child may hold the write ends of its outputs, or they would never end.
  output.write.reset();
  errors.write.reset();
  Streams streams(request, input, output, errors);
  result.failure = waitForEnd(request, child, streams);
  child.killGroup();
  streams.drain();
  child.reap(result);
  if (result.failure == RunFailure::None && streams.inputLeft() > 0) {
    result.failure = RunFailure::InputNotTaken;
  }
  streams.moveOutputsTo(result);
  return result;
}

}  // namespace zem
