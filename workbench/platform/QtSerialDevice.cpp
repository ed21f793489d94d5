#include "platform/QtSerialDevice.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

#include "platform/AppPaths.h"

namespace wb51 {

TQtSerialDevice::TQtSerialDevice() = default;

TQtSerialDevice::~TQtSerialDevice() { Close(); }

QString TQtSerialDevice::DevicePath(const std::string& name) {
  const QString n = QString::fromStdString(name);
  if (n.isEmpty()) return {};
#ifdef Q_OS_WIN
  return n;
#else
  static const QRegularExpression com(QStringLiteral("^COM([1-4])$"));
  const QRegularExpressionMatch m = com.match(n);
  if (!m.hasMatch()) return n;
  const int index = m.captured(1).toInt() - 1;
  const QFileInfo entry(SerialPortLinkPath(index));
  if (entry.isSymLink()) return entry.symLinkTarget();
  if (entry.exists()) return entry.absoluteFilePath();
  return QStringLiteral("/dev/ttyS%1").arg(index);
#endif
}

bool TQtSerialDevice::Open(const std::string& name) {
  Close();
  lastError_.clear();
  const QString path = DevicePath(name);
  if (path.isEmpty()) {
    lastError_ = QStringLiteral("no device");
    return false;
  }
  port_.setPortName(path);
  if (!port_.open(QIODevice::ReadWrite)) {
    lastError_ = port_.errorString();
    return false;
  }
  const bool ok = port_.setBaudRate(QSerialPort::Baud19200) && port_.setDataBits(QSerialPort::Data8) &&
                  port_.setParity(QSerialPort::NoParity) && port_.setStopBits(QSerialPort::OneStop) &&
                  port_.setFlowControl(QSerialPort::NoFlowControl);
  if (!ok) {
    lastError_ = port_.errorString();
    port_.close();
    return false;
  }
  port_.clear(QSerialPort::AllDirections);
  return true;
}

void TQtSerialDevice::Close() {
  if (port_.isOpen()) port_.close();
}

bool TQtSerialDevice::IsOpen() const { return port_.isOpen(); }

void TQtSerialDevice::Purge() {
  if (!port_.isOpen()) return;
  port_.clear(QSerialPort::AllDirections);
  port_.clearError();
}

bool TQtSerialDevice::Write(const uint8_t* data, size_t count) {
  if (!port_.isOpen()) return false;
  const qint64 n = static_cast<qint64>(count);
  if (port_.write(reinterpret_cast<const char*>(data), n) != n) return false;
  // Synchronous: wait until the frame has left, allowing twice the line time.
  const int allowance = static_cast<int>(std::min<qint64>(n * 2 + 1000, 600000));
  QElapsedTimer t;
  t.start();
  while (port_.bytesToWrite() > 0) {
    const int left = allowance - static_cast<int>(t.elapsed());
    if (left <= 0 || !port_.waitForBytesWritten(left)) return port_.bytesToWrite() == 0;
  }
  return true;
}

int TQtSerialDevice::Read(uint8_t* data, size_t count) {
  if (!port_.isOpen()) return -1;
  const qint64 total = static_cast<qint64>(count) * PerByteTimeoutMs + TotalTimeoutMs;
  QElapsedTimer t;
  t.start();
  size_t got = 0;
  while (got < count) {
    if (port_.bytesAvailable() > 0) {
      const qint64 n = port_.read(reinterpret_cast<char*>(data + got), static_cast<qint64>(count - got));
      if (n < 0) return got ? static_cast<int>(got) : -1;
      got += static_cast<size_t>(n);
      continue;
    }
    const qint64 left = total - t.elapsed();
    if (left <= 0) break;
    if (!port_.waitForReadyRead(static_cast<int>(std::min<qint64>(left, IntervalTimeoutMs)))) break;
  }
  return static_cast<int>(got);
}

int TQtSerialDevice::BytesWaiting() {
  if (!port_.isOpen()) return -1;
  port_.clearError();
  // Takes in whatever the driver holds; waiting a little keeps a polling
  // caller from spinning.
  port_.waitForReadyRead(2);
  return static_cast<int>(std::min<qint64>(port_.bytesAvailable(), 0x7FFFFFFF));
}

}  // namespace wb51
