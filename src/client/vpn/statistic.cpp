// Traffic statistics: sampling of the byte counts, the sums and speeds the pages show, and the
// two statistics files.
#include "vpn/statistic.h"

#include "foundation/utils.h"

#include <QBuffer>
#include <QDataStream>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QVariantList>

#include <utility>

namespace Qarnet {
namespace Qarn {

namespace {

using Counter = quint64 Statistic::Data::*;

// The nine counters of a statistics block, by the prefix of their line.
const QVector<QPair<QString, Counter>>& dataMap()
{
    // Built once, on first use. The line parser and the copy and add helpers all walk this table,
    // so a counter missing from it would be neither parsed nor carried into the rings. The file
    // layout does not depend on it: loadRing and saveRing list the fields themselves.
    static const QVector<QPair<QString, Counter>> map = {
        {QStringLiteral("TUN/TAP read bytes,"), &Statistic::Data::TunTapReadBytes},
        {QStringLiteral("TUN/TAP write bytes,"), &Statistic::Data::TunTapWriteBytes},
        {QStringLiteral("TCP/UDP read bytes,"), &Statistic::Data::TcpUdpReadBytes},
        {QStringLiteral("TCP/UDP write bytes,"), &Statistic::Data::TcpUdpWriteBytes},
        {QStringLiteral("Auth read bytes,"), &Statistic::Data::AuthReadBytes},
        {QStringLiteral("pre-compress bytes,"), &Statistic::Data::PreCompressBytes},
        {QStringLiteral("post-compress bytes,"), &Statistic::Data::PostCompressBytes},
        {QStringLiteral("pre-decompress bytes,"), &Statistic::Data::PreDecompressBytes},
        {QStringLiteral("post-decompress bytes,"), &Statistic::Data::PostDecompressBytes},
    };
    return map;
}

void storeStatisticItem(const QString& line, quint64& counter)
{
    // The prefixes hold no digits, so the first run of digits is the value. The largest quint64
    // has 20 digits; a 20-digit number above it fails the conversion and adds 0.
    static const QRegularExpression digits(QStringLiteral("[0-9]{1,20}"));
    const QRegularExpressionMatch match = digits.match(line);
    if (!match.hasMatch())
        return;
    bool ok = false;
    const quint64 value = match.captured().toULongLong(&ok);
    // Adds instead of assigning, which works because onLineReaded empties m_curData at the head of
    // each block.
    counter += ok ? value : 0;
}

// Leaves the target's sessionId and timestamp alone, so a record that onBytesCount has already
// stamped can be filled in later.
void copyCounters(Statistic::Data& to, const Statistic::Data& from)
{
    for (const auto& entry : dataMap())
        to.*entry.second = from.*entry.second;
}

void addCounters(Statistic::Data& to, const Statistic::Data& from)
{
    for (const auto& entry : dataMap())
        to.*entry.second += from.*entry.second;
}

// A counter that fell back (a tunnel interface made again) counts as no traffic, never as a
// wrapped unsigned difference.
quint64 difference(quint64 newer, quint64 older)
{
    return newer >= older ? newer - older : 0;
}

const char* const kDayFile = "statistics.day";
const char* const kSpeedFile = "statistics.speed";
// One record is a 4-byte session id, nine 8-byte counters and a 4-byte timestamp: 4 + 72 + 4 = 80.
// It has to change together with the field lists in loadRing and saveRing.
constexpr int kRecordBytes = 80;

} // namespace

void Statistic::Ring::append(const Data& data)
{
    // The counter keeps growing and only its remainder picks the slot. With 5 slots and counter 7,
    // slot 2 is written and the counter becomes 8; newestIndex() then gives 2 and oldest(0) gives
    // slot 3, the next to be overwritten.
    items[static_cast<int>(counter % static_cast<quint64>(items.size()))] = data;
    ++counter;
}

void Statistic::Ring::clear()
{
    // The counter stays as it is: once all slots are equal, any write position is as good as
    // another.
    items.fill(Data());
}

int Statistic::Ring::newestIndex() const
{
    // Position 0 means the last write went to the final slot, so stepping back has to wrap round
    // instead of giving -1. A ring never written to also answers with its final slot, an empty
    // record.
    const int position = static_cast<int>(counter % static_cast<quint64>(items.size()));
    return position == 0 ? items.size() - 1 : position - 1;
}

// Walks the ring by age: k = 0 is the oldest record and k = size - 1 the newest, wherever the
// write position stands.
const Statistic::Data& Statistic::Ring::oldest(int k) const
{
    return items[static_cast<int>((counter + static_cast<quint64>(k)) % static_cast<quint64>(items.size()))];
}

Statistic::Statistic(QObject* parent, Clock utcNow) : QObject(parent), m_utcNow(std::move(utcNow))
{
    // The clock has to be in place before loadData(), because fillGap() asks for the current time.
    if (!m_utcNow)
        m_utcNow = [] { return QDateTime::currentSecsSinceEpoch(); };
    // Both rings start out empty, so a file that cannot be opened, as on a first run, simply means
    // no history.
    m_dayData.clear();
    m_speedData.clear();
    loadData();
}

Statistic::~Statistic()
{
    saveData();
}

qint64 Statistic::now() const
{
    return m_utcNow();
}

void Statistic::onQarnManager(VpnManagerBase* qarnManager)
{
    if (!qarnManager)
        return;
    // A direct connection runs the slot inside the manager's emit, so the session is opened or
    // closed before the manager goes on. Connections are not unique: passing the same manager
    // twice would count its samples twice.
    connect(qarnManager, &VpnManagerBase::stateChanged, this, &Statistic::onQarnManagerState,
            Qt::DirectConnection);
    connect(qarnManager, &VpnManagerBase::bytecountActivated, this, &Statistic::startSession,
            Qt::DirectConnection);
    connect(qarnManager, &VpnManagerBase::bytecount, this, &Statistic::onBytesCount);
}

void Statistic::startSession()
{
    // The start time in seconds serves as the session id. Zero is reserved for "no session", which
    // the other methods test for.
    m_sessionId = static_cast<quint32>(now());
    qDebug() << "{Statistics} bytecountActivated: change current session Id to" << m_sessionId;
}

void Statistic::onQarnManagerState(VpnManagerBase::State state)
{
    // Any state other than TunnelUp ends the session.
    if (state == VpnManagerBase::TunnelUp)
        return;
    if (m_sessionId != 0) {
        // A session seldom ends on a full minute, so the flag is forced to store the traffic since
        // the last day record. The save has to come before the id and m_curData are reset, because
        // it uses both.
        m_dayRecordPending = true;
        saveTrafficData();
        m_sessionId = 0;
    }
    m_prevData = Data();
    m_curData = Data();
    qDebug() << "{Statistics} change current session Id to" << m_sessionId;
}

void Statistic::onBytesCount(qint64 bytesIn, qint64 bytesOut)
{
    // The time is read once, so the speed record and the day record of one sample carry the same
    // timestamp.
    const qint64 t = now();
    Data sample;
    sample.sessionId = m_sessionId;
    sample.timestamp = static_cast<quint32>(t);
    // The records are appended before the counters are known; the END line below fills the newest
    // ones. Without a session they stay in the rings with zero counters and session id 0.
    m_speedData.append(sample);
    if (t % 60 == 0) {
        m_dayData.append(sample);
        m_dayRecordPending = m_sessionId != 0;
    }
    // The byte counts are replayed as a text statistics block, so onLineReaded is the one place
    // where samples are taken in. The order matters: the header empties the current sample and END
    // stores it.
    onLineReaded(QStringLiteral("OpenVPN STATISTICS"));
    onLineReaded(QStringLiteral("TUN/TAP read bytes,") + QString::number(bytesIn));
    onLineReaded(QStringLiteral("TUN/TAP write bytes,") + QString::number(bytesOut));
    onLineReaded(QStringLiteral("END"));
}

void Statistic::onLineReaded(const QString& line)
{
    if (m_sessionId == 0) {
        if (line.startsWith(QLatin1String("OpenVPN STATISTICS")))
            qWarning() << "{Statistics} Statistical data received before starting of new session";
        return;
    }
    if (line.startsWith(QLatin1String("OpenVPN STATISTICS"))) {
        // The previous sample is kept because the speed is the difference between two successive
        // blocks.
        m_prevData = m_curData;
        m_curData = Data();
        m_curData.sessionId = m_sessionId;
        m_curData.timestamp = static_cast<quint32>(now());
        return;
    }
    if (line.startsWith(QLatin1String("END"))) {
        // The speed ring takes every block, while saveTrafficData() does nothing unless a day
        // record is waiting.
        copyCounters(m_speedData.newest(), m_curData);
        sendSpeedIfDue();
        saveTrafficData();
        return;
    }
    for (const auto& entry : dataMap()) {
        if (line.startsWith(entry.first)) {
            storeStatisticItem(line, m_curData.*entry.second);
            return;
        }
    }
}

void Statistic::sendSpeedIfDue()
{
    if (m_speedDivider == 0)
        return;
    const quint8 before = m_speedCounter++;
    if (before != m_speedDivider)
        return;
    m_speedCounter = 0;
    quint64 down = m_curData.TunTapReadBytes;
    quint64 up = m_curData.TunTapWriteBytes;
    // Counters run from the start of the session, so only samples of the same session are
    // subtracted. In the first block of a session the previous sample has another id, and the full
    // count is the traffic so far.
    if (m_curData.sessionId == m_prevData.sessionId) {
        down = difference(down, m_prevData.TunTapReadBytes);
        up = difference(up, m_prevData.TunTapWriteBytes);
    }
    emit currentSpeed(static_cast<uint>(down), static_cast<uint>(up));
}

void Statistic::saveTrafficData()
{
    if (!m_dayRecordPending)
        return;
    Data& latest = m_dayData.newest();
    // At a full minute the newest record was just stamped with this session, so its counters are
    // replaced by the running totals.
    if (latest.sessionId == m_sessionId) {
        copyCounters(latest, m_curData);
    } else {
        qDebug() << "{Statistics} session Ids is not equil. Item session id is" << latest.sessionId
                 << ", current session id is" << m_sessionId << ", item.TunTapReadBytes"
                 << latest.TunTapReadBytes << ", item.TunTapWriteBytes" << latest.TunTapWriteBytes
                 << ", m_curData.TunTapReadBytes" << m_curData.TunTapReadBytes
                 << ", m_curData.TunTapWriteBytes" << m_curData.TunTapWriteBytes;
        // The session ended before it got a day record of its own, so its traffic is added to the
        // newest one. If that record holds 1000 bytes and this session moved 300, it becomes 1300
        // and the next sum still counts the 300.
        addCounters(latest, m_curData);
        // An idle record takes over the session's id; a record of another session keeps its own,
        // so it can still be subtracted from its predecessor.
        if (latest.sessionId == 0)
            latest.sessionId = m_curData.sessionId;
    }
    m_dayRecordPending = false;
}

void Statistic::runSpeedPolling(int n)
{
    // A running poll keeps its interval; stopSpeedPolling() has to come first to change it.
    if (m_speedDivider != 0) {
        qDebug() << "{Statistics} Speed polling is running already:" << m_speedDivider << " sec";
        return;
    }
    // Kept in eight bits, so n has to lie between 1 and 255; 0 means that polling is off.
    m_speedDivider = static_cast<quint8>(n);
    m_speedCounter = 0;
    qDebug() << "{Statistics} Polling:" << n << "s";
}

void Statistic::stopSpeedPolling()
{
    if (m_speedDivider != 0)
        qDebug() << "{Statistics} Stop speed polling";
    m_speedDivider = 0;
}

QVariantMap Statistic::oneHourTraffic() const
{
    // Day records are a minute apart, so 60 of them span 59 intervals.
    return sumUpTraffic(60);
}

QVariantMap Statistic::oneDayTraffic() const
{
    return sumUpTraffic(kDaySlots);
}

QVariantMap Statistic::latest10MinSpeed() const
{
    return calculateSpeed();
}

QVariantMap Statistic::sumUpTraffic(int n) const
{
    quint64 totalIn = 0;
    quint64 totalOut = 0;
    QVariantList inputs;
    QVariantList outputs;
    if (n >= 2) {
        // Walks neighbouring pairs up to the newest record, so n records give n - 1 history
        // entries. n must not exceed kDaySlots, or k would start below zero; below 2 there is no
        // pair and the totals stay 0.
        for (int k = kDaySlots - n; k <= kDaySlots - 2; ++k) {
            const Data& a = m_dayData.oldest(k + 1);
            const Data& b = m_dayData.oldest(k);
            quint64 in = a.TunTapReadBytes;
            quint64 out = a.TunTapWriteBytes;
            // Within one session 1000 followed by 1500 counts as 500. After a change of session
            // the newer record's total counts whole, since its counters began at 0.
            if (a.sessionId == b.sessionId) {
                if (a.TunTapWriteBytes < b.TunTapWriteBytes) {
                    qWarning() << "{Statistics} TunTapWriteBytes value less than 'in' value. "
                                  "m_dayData[i+1].TunTapWriteBytes ="
                               << a.TunTapWriteBytes
                               << "m_dayData[i].TunTapWriteBytes =" << b.TunTapWriteBytes
                               << "sessionId =" << a.sessionId << "i =" << k;
                }
                if (a.TunTapReadBytes < b.TunTapReadBytes) {
                    qWarning() << "{Statistics} TunTapReadBytes value less than 'in' value. "
                                  "m_dayData[i+1].TunTapReadBytes ="
                               << a.TunTapReadBytes << "m_dayData[i].TunTapReadBytes =" << b.TunTapReadBytes
                               << "sessionId =" << a.sessionId << "i =" << k;
                }
                in = difference(a.TunTapReadBytes, b.TunTapReadBytes);
                out = difference(a.TunTapWriteBytes, b.TunTapWriteBytes);
            }
            outputs << QVariant::fromValue(out);
            inputs << QVariant::fromValue(in);
            totalIn += in;
            totalOut += out;
        }
    }
    QVariantMap history;
    history.insert(QStringLiteral("input"), inputs);
    history.insert(QStringLiteral("output"), outputs);
    QVariantMap result;
    result.insert(QStringLiteral("input"), QVariant::fromValue(totalIn));
    result.insert(QStringLiteral("output"), QVariant::fromValue(totalOut));
    result.insert(QStringLiteral("history"), history);
    return result;
}

QVariantMap Statistic::calculateSpeed() const
{
    QVariantList inputs;
    QVariantList outputs;
    // Same pairing as in sumUpTraffic(), but over the whole speed ring and without totals.
    for (int k = 0; k <= kSpeedSlots - 2; ++k) {
        const Data& a = m_speedData.oldest(k + 1);
        const Data& b = m_speedData.oldest(k);
        quint64 in = a.TunTapReadBytes;
        quint64 out = a.TunTapWriteBytes;
        if (a.sessionId == b.sessionId) {
            in = difference(a.TunTapReadBytes, b.TunTapReadBytes);
            out = difference(a.TunTapWriteBytes, b.TunTapWriteBytes);
        }
        inputs << QVariant::fromValue(in);
        outputs << QVariant::fromValue(out);
    }
    QVariantMap result;
    result.insert(QStringLiteral("input"), inputs);
    result.insert(QStringLiteral("output"), outputs);
    return result;
}

QString Statistic::formatValue(qint64 value, double divisor, const QString& unit) const
{
    const QString zero = QStringLiteral("0 %1").arg(unit);
    if (value < 1)
        return zero;
    // Small values can round to "0.0" and are then shown as zero: 50000 bytes in MB give "0 MB",
    // while 1572864 give "1.5MB".
    const QString number = QString::number(static_cast<double>(value) / divisor, 'f', 1);
    if (number == QLatin1String("0.0"))
        return zero;
    return number + unit;
}

QString Statistic::toMB(qint64 value) const
{
    return formatValue(value, 1048576.0, tr("MB"));
}

QString Statistic::toMbitPerSec(qint64 value) const
{
    // 125000 bytes are 1000000 bits, so the value is taken as bytes per second: 250000 gives
    // "2.0Mbit/s".
    return formatValue(value, 125000.0, tr("Mbit/s"));
}

// Statistics files: big-endian, the ring's write counter, then every slot's 80-byte record.

void Statistic::loadData()
{
    // The gap is filled only after a successful load, so that the time the program was not running
    // shows as idle records.
    if (openStorage(QString::fromLatin1(kDayFile), QIODevice::ReadOnly,
                    [this](QFileDevice& file) { return loadRing(file, m_dayData); }))
        fillGap(m_dayData, 60, "minutes", "traffic");
    if (openStorage(QString::fromLatin1(kSpeedFile), QIODevice::ReadOnly,
                    [this](QFileDevice& file) { return loadRing(file, m_speedData); }))
        fillGap(m_speedData, 1, "seconds", "speed");
}

void Statistic::saveData()
{
    openStorage(QString::fromLatin1(kDayFile), QIODevice::WriteOnly,
                [this](QFileDevice& file) { return saveRing(file, m_dayData); });
    openStorage(QString::fromLatin1(kSpeedFile), QIODevice::WriteOnly,
                [this](QFileDevice& file) { return saveRing(file, m_speedData); });
}

bool Statistic::openStorage(const QString& fileName, QIODevice::OpenMode mode,
                            const std::function<bool(QFileDevice&)>& action)
{
    const QString path = QDir(Utils::GetAppDataLocation()).filePath(fileName);
    if (mode & QIODevice::WriteOnly) {
        // Written beside the old file and renamed over it, so a crash or a full disk during the
        // save keeps the previous history.
        QSaveFile file(path);
        if (!file.open(mode)) {
            qWarning() << "{Statistics} Can't open file" << path << ", mode" << mode << ", error"
                       << file.error();
            return false;
        }
        // A short write is no error to the file itself; drop the new file so the old one stays.
        if (!action(file))
            file.cancelWriting();
        // After cancelWriting() the commit drops the new file and returns false, so a failed
        // action is reported as a failed save.
        if (!file.commit()) {
            qWarning() << "{Statistics} Can't write file" << path << ", error" << file.error();
            return false;
        }
        return true;
    }
    QFile file(path);
    if (!file.open(mode)) {
        qWarning() << "{Statistics} Can't open file" << path << ", mode" << mode << ", error" << file.error();
        return false;
    }
    const bool done = action(file);
    file.close();
    return done;
}

bool Statistic::loadRing(QFileDevice& file, Ring& ring)
{
    QByteArray bytes = file.readAll();
    const int expected = 8 + kRecordBytes * ring.size();
    // Values a short file does not hold read as 0; bytes past the last record are ignored.
    if (bytes.size() < expected)
        bytes.append(QByteArray(expected - bytes.size(), '\0'));
    QDataStream in(bytes);
    in.setByteOrder(QDataStream::BigEndian);
    qint64 counter = 0;
    in >> counter;
    // The counter restores the write position, because records are stored in slot order and not by
    // age.
    ring.counter = static_cast<quint64>(counter);
    for (Data& record : ring.items) {
        qint32 sessionId = 0;
        qint32 timestamp = 0;
        in >> sessionId;
        record.sessionId = static_cast<quint32>(sessionId);
        for (quint64* field :
             {&record.TunTapReadBytes, &record.TunTapWriteBytes, &record.TcpUdpReadBytes,
              &record.TcpUdpWriteBytes, &record.AuthReadBytes, &record.PreCompressBytes,
              &record.PostCompressBytes, &record.PreDecompressBytes, &record.PostDecompressBytes}) {
            qint64 value = 0;
            in >> value;
            *field = static_cast<quint64>(value);
        }
        in >> timestamp;
        record.timestamp = static_cast<quint32>(timestamp);
    }
    return true;
}

bool Statistic::saveRing(QFileDevice& file, const Ring& ring)
{
    QByteArray bytes;
    bytes.reserve(8 + kRecordBytes * ring.size());
    {
        // The inner scope closes the stream and the buffer before the bytes are used.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QDataStream out(&buffer);
        out.setByteOrder(QDataStream::BigEndian);
        out << static_cast<qint64>(ring.counter);
        for (const Data& record : ring.items) {
            out << static_cast<qint32>(record.sessionId);
            for (quint64 field :
                 {record.TunTapReadBytes, record.TunTapWriteBytes, record.TcpUdpReadBytes,
                  record.TcpUdpWriteBytes, record.AuthReadBytes, record.PreCompressBytes,
                  record.PostCompressBytes, record.PreDecompressBytes, record.PostDecompressBytes})
                out << static_cast<qint64>(field);
            out << static_cast<qint32>(record.timestamp);
        }
    }
    // Flushing here makes a write error show up while the caller can still cancel the save.
    return file.write(bytes) == bytes.size() && file.flush();
}

void Statistic::fillGap(Ring& ring, quint32 period, const char* unitWord, const char* ringWord)
{
    const Data latest = ring.items[ring.newestIndex()];
    qDebug() << "{Statistics} Timestamp of latest" << ringWord << "record" << latest.timestamp;
    // A zero timestamp marks a slot never filled, so there is no point in time to count from.
    if (latest.timestamp == 0)
        return;
    // Whole periods only: a record stamped 1000 read at 1190 with a period of 60 gives 3, and
    // records for 1060, 1120 and 1180 follow. A clock less than one period behind rounds to 0 and
    // adds nothing.
    const qint64 elapsed = (now() - static_cast<qint64>(latest.timestamp)) / period;
    // A clock set back (an NTP step) gives a negative count: keep the history rather than
    // lose a whole day of it to a small correction.
    if (elapsed < 0) {
        qDebug() << "{Statistics} Latest" << ringWord << "record lies in the future, nothing added";
        return;
    }
    const quint32 count = static_cast<quint32>(elapsed);
    qDebug() << "{Statistics} Count of" << unitWord << "since last record of" << ringWord << "data was stored"
             << count;
    // The gap covers the whole ring, so no stored record would survive it.
    if (count >= static_cast<quint32>(ring.size())) {
        ring.clear();
        return;
    }
    for (quint32 k = 1; k <= count; ++k) {
        Data empty;
        empty.timestamp = latest.timestamp + k * period;
        ring.append(empty);
    }
}

} // namespace Qarn
} // namespace Qarnet
