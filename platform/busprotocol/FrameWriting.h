#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "FrameRectangle.h"

// How every process that serves browser windows (the bridge, the Linux host, the Windows
// host) turns Kafran's writes of the frame, one edge a call, into moves of the window.
//
// Each write changes one edge of the rectangle last asked for; a write with none asked for
// in the last kAskedLifetimeMilliseconds starts from where the frame stands (writes sent
// together wait for the one read). The edges are gathered and sent as one rectangle, size
// and place together, so that an arrange never passes through a rectangle the browser
// refuses on the way to one it accepts, and moves the window once:
// - the write that completes the four edges since the rectangle last sent sends it, and
//   is answered with the browser's answer: a refused rectangle is that write's error;
// - any other write is answered at once, and its rectangle goes kGatherMilliseconds after
//   the last write, or before the next call of another kind on the window;
// - a refusal of a rectangle sent with no write waiting is the error of the next call on
//   the window that has an answer, which then does nothing else; a call that has none (the
//   close message) leaves it to the next;
// - a refused rectangle is not asked for again with the next edge.
//
// Failure is the host's own account of a failed call; the caller's functions give the
// reads, the sends and the clock.
template <typename Failure>
class FrameWriting {
 public:
  static constexpr int kAskedLifetimeMilliseconds = 1000;
  static constexpr int kGatherMilliseconds = 500;

  using Done = std::function<void(const std::optional<Failure>& failure)>;
  using FrameRead =
      std::function<void(const std::optional<Failure>& failure, const FrameRectangle& frame)>;

  struct Ways {
    // Reads where the frame stands; answered once.
    std::function<void(const FrameRead& read)> read;
    // Sends the rectangle to the browser; answered once, with its refusal or nothing.
    std::function<void(const FrameRectangle& rectangle, const Done& done)> send;
    // Runs the function once, at least the given time later.
    std::function<void(int milliseconds, std::function<void()> run)> after;
    // Milliseconds of a monotonic clock.
    std::function<std::uint64_t()> now;
  };

  explicit FrameWriting(Ways ways) : ways_(std::move(ways)) {}
  ~FrameWriting() { *alive_ = false; }

  FrameWriting(const FrameWriting&) = delete;
  FrameWriting& operator=(const FrameWriting&) = delete;

  // A write of one edge; done is called once.
  void Write(FrameEdge edge, int value, Done done) {
    if (held_) {
      done(std::exchange(held_, std::nullopt));
      return;
    }
    if (!NeedsFrame()) {
      Apply(edge, value, done);
      return;
    }
    ways_.read([this, alive = alive_, edge, value, done](const std::optional<Failure>& failure,
                                                         const FrameRectangle& frame) {
      if (!*alive) {
        return;
      }
      if (failure) {
        done(failure);
        return;
      }
      // The first of the writes that waited for this read starts the rectangle.
      if (NeedsFrame()) {
        asked_ = frame;
      }
      Apply(edge, value, done);
    });
  }

  // Runs a call of another kind once the edges gathered have gone, with the refusal it
  // must answer instead of doing anything (when it has an answer to carry it), or nothing.
  void BeforeOtherCall(bool answered, Done go) {
    if (gathered_ != 0) {
      Send(std::nullopt);
    }
    if (sending_ > 0) {
      waiting_.push_back({answered, std::move(go)});
      return;
    }
    go(answered ? std::exchange(held_, std::nullopt) : std::nullopt);
  }

  // The rectangle last asked for, while it holds.
  std::optional<FrameRectangle> Asked() const { return NeedsFrame() ? std::nullopt : asked_; }
  // Whether edges wait to be sent or a rectangle is on its way.
  bool Busy() const { return gathered_ != 0 || sending_ > 0; }

 private:
  static constexpr unsigned kAllEdges = 0xFU;

  struct Waiting {
    bool answered;
    Done go;
  };

  bool NeedsFrame() const {
    return !asked_ ||
           ways_.now() - askedAt_ >= static_cast<std::uint64_t>(kAskedLifetimeMilliseconds);
  }

  void Apply(FrameEdge edge, int value, const Done& done) {
    switch (edge) {
      case FrameEdge::Left:
        asked_->left = value;
        break;
      case FrameEdge::Top:
        asked_->top = value;
        break;
      case FrameEdge::Width:
        asked_->width = value;
        break;
      case FrameEdge::Height:
        asked_->height = value;
        break;
    }
    askedAt_ = ways_.now();
    gathered_ |= 1U << static_cast<unsigned>(edge);
    ++generation_;
    if (gathered_ == kAllEdges) {
      Send(done);
      return;
    }
    done(std::nullopt);
    ways_.after(kGatherMilliseconds, [this, alive = alive_, generation = generation_] {
      if (*alive && generation == generation_ && gathered_ != 0) {
        Send(std::nullopt);
      }
    });
  }

  void Send(const std::optional<Done>& done) {
    gathered_ = 0;
    ++generation_;
    ++sending_;
    ways_.send(*asked_, [this, alive = alive_, done](const std::optional<Failure>& failure) {
      if (!*alive) {
        return;
      }
      --sending_;
      if (failure) {
        // Edges written while it was on its way were answered, and built on it: they go
        // with it, and the next call says so.
        const bool lost = std::exchange(gathered_, 0) != 0;
        asked_.reset();
        if (!done || lost) {
          held_ = failure;
        }
        if (done) {
          (*done)(failure);
        }
      } else if (done) {
        (*done)(std::nullopt);
      }
      if (sending_ == 0) {
        for (Waiting& waiting : std::exchange(waiting_, {})) {
          waiting.go(waiting.answered ? std::exchange(held_, std::nullopt) : std::nullopt);
        }
      }
    });
  }

  Ways ways_;
  std::optional<FrameRectangle> asked_;
  std::uint64_t askedAt_ = 0;
  // One bit per edge written since the rectangle was last sent.
  unsigned gathered_ = 0;
  // Counts the writes and sends, so that a gathering time that has passed finds out
  // whether its rectangle went meanwhile.
  std::uint64_t generation_ = 0;
  int sending_ = 0;
  std::optional<Failure> held_;
  std::vector<Waiting> waiting_;
  // Answers that come after this has gone find this false.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
