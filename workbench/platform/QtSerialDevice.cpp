#include "platform/QtSerialDevice.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

#include "platform/AppPaths.h"

namespace wb51 {

TQtSerialDevice::TQtSerialDevice() {
  // A read error or a resource error means the line is gone: a hung-up
  // terminal fails every read (Qt reports it as a read error) and would wake
  // the event loop without end. The error is raised from inside the port's
  // own notifications, where the port must not be closed; the loss is marked
  // here and acted on from the event loop or by the next read.
  QObject::connect(&SerialPort, &QSerialPort::errorOccurred, &SerialPort, [this](QSerialPort::SerialPortError error) {
    if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError) return;
    if (!SerialPort.isOpen() || Lost) return;
    Lost = true;
    ErrorText = SerialPort.errorString();
    const uint64_t generation = Generation;
    QMetaObject::invokeMethod(
        &SerialPort,
        [this, generation] {
          if (!Lost || generation != Generation) return;
          SerialPort.close();
          if (LostHandler) LostHandler();
        },
        Qt::QueuedConnection);
  });
}

bool TQtSerialDevice::CheckLine() {
  if (Lost && SerialPort.isOpen()) SerialPort.close();
  return SerialPort.isOpen();
}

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
  ErrorText.clear();
  const QString path = DevicePath(name);
  if (path.isEmpty()) {
    ErrorText = QStringLiteral("no device");
    return false;
  }
  SerialPort.setPortName(path);
  if (!SerialPort.open(QIODevice::ReadWrite)) {
    ErrorText = SerialPort.errorString();
    return false;
  }
  const bool ok = SerialPort.setBaudRate(QSerialPort::Baud19200) && SerialPort.setDataBits(QSerialPort::Data8) &&
                  SerialPort.setParity(QSerialPort::NoParity) && SerialPort.setStopBits(QSerialPort::OneStop) &&
                  SerialPort.setFlowControl(QSerialPort::NoFlowControl);
  if (!ok) {
    ErrorText = SerialPort.errorString();
    SerialPort.close();
    return false;
  }
  SerialPort.clear(QSerialPort::AllDirections);
  return true;
}

void TQtSerialDevice::Close() {
  // A port closed on purpose is not reported as lost afterwards.
  Lost = false;
  ++Generation;
  if (SerialPort.isOpen()) SerialPort.close();
}

// A port whose line was found gone stays open until the loss is reported
// (by the next read, or from the event loop), so the link hears of it.
bool TQtSerialDevice::IsOpen() const { return SerialPort.isOpen(); }

void TQtSerialDevice::Purge() {
  if (!SerialPort.isOpen()) return;
  SerialPort.clear(QSerialPort::AllDirections);
  SerialPort.clearError();
}

bool TQtSerialDevice::Write(const uint8_t* data, size_t count) {
  if (!SerialPort.isOpen()) return false;
  const qint64 n = static_cast<qint64>(count);
  if (SerialPort.write(reinterpret_cast<const char*>(data), n) != n) return false;
  // Synchronous: wait until the frame has left, allowing twice the line time.
  const int allowance = static_cast<int>(std::min<qint64>(n * 2 + 1000, 600000));
  QElapsedTimer t;
  t.start();
  while (SerialPort.bytesToWrite() > 0) {
    const int left = allowance - static_cast<int>(t.elapsed());
    if (left <= 0 || !SerialPort.waitForBytesWritten(left)) return SerialPort.bytesToWrite() == 0;
  }
  return true;
}

int TQtSerialDevice::Read(uint8_t* data, size_t count) {
  if (!CheckLine()) return -1;
  const qint64 total = static_cast<qint64>(count) * PerByteTimeoutMs + TotalTimeoutMs;
  QElapsedTimer t;
  t.start();
  size_t got = 0;
  while (got < count) {
    if (SerialPort.bytesAvailable() > 0) {
      const qint64 n = SerialPort.read(reinterpret_cast<char*>(data + got), static_cast<qint64>(count - got));
      if (n < 0) {
        if (!CheckLine()) return -1;
        return got ? static_cast<int>(got) : -1;
      }
      got += static_cast<size_t>(n);
      continue;
    }
    const qint64 left = total - t.elapsed();
    if (left <= 0) break;
    // The first byte may take the whole time-out; later ones at most the
    // interval after the one before.
    const qint64 wait = got == 0 ? left : std::min<qint64>(left, IntervalTimeoutMs);
    if (!SerialPort.waitForReadyRead(static_cast<int>(wait))) {
      if (!CheckLine()) return -1;
      if (SerialPort.bytesAvailable() == 0) break;
    }
  }
  return static_cast<int>(got);
}

int TQtSerialDevice::BytesWaiting() {
  if (!CheckLine()) return -1;
  SerialPort.clearError();
  // Takes in whatever the driver holds; waiting a little keeps a polling
  // caller from spinning.
  if (!SerialPort.waitForReadyRead(2) && !CheckLine()) return -1;
  return static_cast<int>(std::min<qint64>(SerialPort.bytesAvailable(), 0x7FFFFFFF));
}

}  // namespace wb51
