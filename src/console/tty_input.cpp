/*
 * Waits in poll on the terminal and the resize descriptor together, and turns what happened into
 * one event per call. Bytes read stay in buffer_ until a later read overwrites them.
 */
#include "console/tty_input.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace zem {

ReadOutcome readOutcome(short revents, long count, int error) {
  if (count > 0) return ReadOutcome::Bytes;
  if (count == 0) return ReadOutcome::HungUp;
  if (error == EINTR) return ReadOutcome::Retry;
  // A descriptor that poll calls readable or broken yet has nothing to give would have the
  // program poll again at once, for ever.
  const bool broken = (revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
  // "Nothing there yet" is worth another wait only while poll reports no hang-up or error.
  if ((error == EAGAIN || error == EWOULDBLOCK) && !broken) return ReadOutcome::Retry;
  return ReadOutcome::HungUp;
}

TtyInput::Event TtyInput::wait(int milliseconds) {
  std::array<pollfd, 2> fds = {pollfd{tty_, POLLIN, 0}, pollfd{resize_, POLLIN, 0}};
  const int ready = ::poll(fds.data(), fds.size(), milliseconds);
  if (ready < 0) return errno == EINTR || errno == EAGAIN ? Event::Nothing : Event::HungUp;
  if (ready == 0) return Event::Nothing;
  // A resize goes first; keys that arrived with it stay unread for the next wait.
  if (fds[1].revents != 0) {
    std::array<char, 64> drained{};
    // Emptied completely, so several size changes give one event; the pipe must be non-blocking
    // for this loop to end.
    while (::read(resize_, drained.data(), drained.size()) > 0) {
    }
    return Event::Resized;
  }
  const ssize_t count = ::read(tty_, buffer_.data(), buffer_.size());
  switch (readOutcome(fds[0].revents, static_cast<long>(count), errno)) {
    case ReadOutcome::Bytes:
      count_ = static_cast<std::size_t>(count);
      return Event::Bytes;
    case ReadOutcome::Retry:
      return Event::Nothing;
    case ReadOutcome::HungUp:
      break;
  }
  return Event::HungUp;
}

}  // namespace zem
