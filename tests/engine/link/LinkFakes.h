#pragma once
// Scripted stand-ins for the serial device and the host, shared by the link
// tests. The fake device records every frame written and answers each one
// with bytes from a responder that plays a well-behaved emulator unless a
// test overrides it.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "common/Host.h"
#include "link/Protocol.h"
#include "link/SerialDevice.h"

namespace wb51::test {

using Bytes = std::vector<uint8_t>;

// Reply length a well-behaved emulator gives to a frame.
inline size_t ReplyLength(const Bytes& frame) {
  using namespace proto;
  switch (frame.at(0)) {
    case CmdReadState:
      return StopRecordSize;
    case CmdReadSfr:
    case CmdReadIRam:
    case CmdPollStop:
      return 1;
    case CmdReadXData:
    case CmdReadCode:
      return size_t(frame.at(3)) << 8 | frame.at(4);
    case CmdPing:
      return PingReplySize;
    case CmdInitQuery:
      return InitQueryReplySize;
    default:
      return 1;  // ack
  }
}

class TFakeSerial : public ISerialDevice {
 public:
  std::vector<Bytes> Frames;
  std::deque<uint8_t> Rx;
  std::string OpenedName;
  bool FailOpen = false;
  int Purges = 0;
  int Polls = 0;  // BytesWaiting calls
  // Reply to a frame; default: DefaultReply.
  std::function<Bytes(const Bytes& frame)> Responder;
  // Called on every BytesWaiting before answering.
  std::function<void()> OnPoll;
  uint8_t PollAnswer = 0;  // reply to CmdPollStop
  bool Gone = false;       // the line is gone: the next read or poll answers -1 and closes
  std::function<void()> LostHandler;
  Bytes StopRecord = Bytes(proto::StopRecordSize, 0);

  // Filled into read replies: byte i of a read at address a is Fill(a + i).
  static uint8_t Fill(size_t address) { return static_cast<uint8_t>(address * 7 + 3); }

  Bytes DefaultReply(const Bytes& f) const {
    using namespace proto;
    switch (f.at(0)) {
      case CmdReadState:
        return StopRecord;
      case CmdPollStop:
        return {PollAnswer};
      case CmdPing:
        return {PingAnswer0, PingAnswer1, 0x00};
      case CmdReadXData:
      case CmdReadCode: {
        const size_t a = size_t(f.at(1)) << 8 | f.at(2);
        Bytes r(ReplyLength(f));
        for (size_t i = 0; i < r.size(); ++i) r[i] = Fill(a + i);
        return r;
      }
      case CmdReadSfr:
        return {Fill(f.at(1))};
      case CmdReadIRam:
        return {Fill(f.at(2))};
      default:
        return Bytes(ReplyLength(f), 0x55);
    }
  }

  bool Open(const std::string& name) override {
    if (FailOpen || name.empty()) return false;
    open_ = true;
    OpenedName = name;
    return true;
  }
  void Close() override { open_ = false; }
  bool IsOpen() const override { return open_; }
  void Purge() override {
    ++Purges;
    Rx.clear();
  }
  bool Write(const uint8_t* data, size_t count) override {
    Bytes f(data, data + count);
    Frames.push_back(f);
    Bytes r = Responder ? Responder(f) : DefaultReply(f);
    Rx.insert(Rx.end(), r.begin(), r.end());
    return true;
  }
  int Read(uint8_t* data, size_t count) override {
    if (Gone) {
      open_ = false;
      return -1;
    }
    size_t n = 0;
    while (n < count && !Rx.empty()) {
      data[n++] = Rx.front();
      Rx.pop_front();
    }
    return static_cast<int>(n);
  }
  int BytesWaiting() override {
    ++Polls;
    if (OnPoll) OnPoll();
    if (Gone) {
      open_ = false;
      return -1;
    }
    return static_cast<int>(Rx.size());
  }

  void SetLostHandler(std::function<void()> handler) override { LostHandler = std::move(handler); }
  // The line goes away; the device notices at its next read or poll.
  void Lose() { Gone = true; }
  // The device notices the loss by itself while idle: it closes and tells
  // its handler, as the real one does from the event loop.
  void NoticeLoss() {
    Gone = true;
    open_ = false;
    if (LostHandler) LostHandler();
  }

  // Command bytes of the frames sent so far.
  Bytes Commands() const {
    Bytes c;
    for (const Bytes& f : Frames) c.push_back(f.at(0));
    return c;
  }

 private:
  bool open_ = false;
};

class TFakeHost : public IHost {
 public:
  std::vector<std::string> Messages;
  std::vector<std::string> Questions;
  bool YesNoAnswer = true;
  int Pumps = 0;
  std::function<void()> OnPump;
  std::vector<std::string> Gauge;  // "max N" / "pos N" in call order

  void ProcessMessages() override {
    ++Pumps;
    if (OnPump) OnPump();
  }
  void ShowMessage(const std::string& text) override { Messages.push_back(text); }
  bool AskYesNo(const std::string& text) override {
    Questions.push_back(text);
    return YesNoAnswer;
  }
  TAnswer AskYesNoCancel(const std::string& text) override {
    Questions.push_back(text);
    return TAnswer::Cancel;
  }
  std::optional<uint32_t> AskNumber(const std::string&, uint32_t) override { return std::nullopt; }
  void GaugeSetMax(int max) override { Gauge.push_back("max " + std::to_string(max)); }
  void GaugeSetPos(int pos) override { Gauge.push_back("pos " + std::to_string(pos)); }
};

}  // namespace wb51::test
