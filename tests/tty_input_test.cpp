/*
 * Checks how input from a terminal is waited for. A table first covers the bare decision made from
 * poll's flags, a read's count and its errno; the other tests run the whole wait over real pipes
 * and a pseudo-terminal. The fixture gives the read ends to the input under test and keeps the
 * write ends, so a test plays the terminal by writing to them or closing them.
 */
#include "console/tty_input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace zem {
namespace {

TEST(TtyInputTest, ReadOutcomes) {
  struct Case {
    short revents;
    long count;
    int error;
    ReadOutcome outcome;
  };
  const Case cases[] = {
      {POLLIN, 3, 0, ReadOutcome::Bytes},
      {POLLIN | POLLHUP, 3, 0, ReadOutcome::Bytes},  // what was typed before it went
      {POLLIN, 0, 0, ReadOutcome::HungUp},           // end of input
      {POLLIN, -1, EIO, ReadOutcome::HungUp},        // the pty's other side closed
      {POLLIN, -1, EINTR, ReadOutcome::Retry},
      {POLLHUP, -1, EINTR, ReadOutcome::Retry},
      {POLLIN, -1, EAGAIN, ReadOutcome::Retry},
      {POLLHUP, -1, EAGAIN, ReadOutcome::HungUp},  // would be polled again at once
      {POLLERR, -1, EWOULDBLOCK, ReadOutcome::HungUp},
      {POLLNVAL, -1, EBADF, ReadOutcome::HungUp},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(readOutcome(c.revents, c.count, c.error), c.outcome)
        << c.revents << " " << c.count << " " << c.error;
  }
}

// A pipe whose ends close with it.
struct Pipe {
  // EXPECT and not ASSERT, because the ASSERT macros leave by a return that a constructor cannot
  // hold.
  explicit Pipe(int flags) { EXPECT_EQ(pipe2(ends, flags), 0); }
  ~Pipe() {
    for (const int end : ends) {
      if (end >= 0) close(end);
    }
  }
  void write(std::string_view bytes) {
    ASSERT_EQ(::write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void closeWriter() {
    close(ends[1]);
    // Marks the end as closed, so the destructor does not close the number again when something
    // else may have been given it.
    ends[1] = -1;
  }
  int ends[2] = {-1, -1};
};

// A pipe for the terminal and one for the resize news.
class TtyInputPipes : public ::testing::Test {
 protected:
  Pipe tty{O_CLOEXEC};
  Pipe resize{O_CLOEXEC | O_NONBLOCK};
  // Declared after the pipes because members are set up in this order and it needs their
  // descriptors.
  TtyInput input{tty.ends[0], resize.ends[0]};
};

TEST_F(TtyInputPipes, BytesTheTerminalSent) {
  tty.write("ab\x1b[A");
  ASSERT_EQ(input.wait(-1), TtyInput::Event::Bytes);
  const auto bytes = input.bytes();
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "ab\x1b[A");
  // A wait of 0 returns at once; Nothing shows that the first wait had taken all five bytes.
  EXPECT_EQ(input.wait(0), TtyInput::Event::Nothing);
}

TEST_F(TtyInputPipes, ResizesComeFirstAndOnceHoweverMany) {
  tty.write("a");
  // The length is given because a view of the bare literal would end at its first zero and be
  // empty.
  resize.write(std::string_view("\0\0\0", 3));
  EXPECT_EQ(input.wait(-1), TtyInput::Event::Resized);
  EXPECT_EQ(input.wait(-1), TtyInput::Event::Bytes);
  EXPECT_EQ(input.wait(0), TtyInput::Event::Nothing);
}

TEST_F(TtyInputPipes, EndOfInputIsAHangUp) {
  tty.closeWriter();
  EXPECT_EQ(input.wait(-1), TtyInput::Event::HungUp);
  // The hang-up lasts: a second wait reports it again and does not block.
  EXPECT_EQ(input.wait(-1), TtyInput::Event::HungUp);
}

TEST(TtyInputTest, ClosedPtyIsAHangUp) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  close(master);
  Pipe resize{O_CLOEXEC | O_NONBLOCK};
  TtyInput input(slave, resize.ends[0]);
  EXPECT_EQ(input.wait(-1), TtyInput::Event::HungUp);
  close(slave);
}

}  // namespace
}  // namespace zem
