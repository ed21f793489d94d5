#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "LinkFakes.h"
#include "link/Port.h"
#include "mcu/Cpu.h"

namespace wb51::test {

// A port opened on the fake device, with the built-in register set loaded.
class PortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cpu = std::make_unique<TCPU>();
    cpu->LoadDefaultRegisters();
    port = std::make_unique<TPort>(*cpu, host, dev, settings);
    ASSERT_TRUE(port->OpenPort());
    dev.Frames.clear();
    dev.Purges = 0;
  }
  void GoOffline() { port->ClosePort(); }

  TFakeSerial dev;
  TFakeHost host;
  TEmulatorSettings settings;
  std::unique_ptr<TCPU> cpu;
  std::unique_ptr<TPort> port;
};

}  // namespace wb51::test
