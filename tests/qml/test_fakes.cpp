// The runner's stand-in controller against the real one: the same signals, invokable methods,
// properties and enums with the same signatures, so a document tested on the fake finds the same
// members in the program.
#include "app/qmlapp.h"
#include "fakes/fakeqmlapp.h"

#include <QMetaEnum>
#include <QMetaMethod>
#include <QMetaObject>
#include <QMetaProperty>
#include <QSet>
#include <QtTest>

namespace {

// What QML can reach of a class's own methods: signals, public slots and invokables.
QMap<QByteArray, QMetaMethod> qmlMethods(const QMetaObject& meta)
{
    // A QMap sorts by key, so the lists built from it come out in the same order on every run.
    QMap<QByteArray, QMetaMethod> out;
    // Starting at methodOffset() skips what the base classes declare. QObject's own deleteLater()
    // or destroyed() would match on both sides and prove nothing.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        // The access test spares signals and drops protected and private slots, which QML cannot
        // call.
        if (method.methodType() != QMetaMethod::Signal && method.access() != QMetaMethod::Public)
            continue;
        // The key is the whole normalized signature, so overloads stay apart. A default argument
        // adds a second entry: f(int a = 0) is listed as both "f(int)" and "f()", and the fake
        // needs the same default to match.
        out.insert(method.methodSignature(), method);
    }
    return out;
}

// Builds one readable entry for a failure message, such as "signal void changed(int)".
QString describe(const QMetaMethod& method)
{
    // Indexed by QMetaMethod::MethodType, so the order must stay that of the enum: Method 0,
    // Signal 1, Slot 2, Constructor 3.
    static const char* kinds[] = {"method", "signal", "slot", "constructor"};
    return QStringLiteral("%1 %2 %3")
        .arg(QLatin1String(kinds[method.methodType()]), QLatin1String(method.typeName()),
             QLatin1String(method.methodSignature()));
}

} // namespace

// Works on the static meta-objects alone; no controller is constructed, so nothing needs setting
// up or tearing down.
class TestFakes : public QObject
{
    Q_OBJECT

private slots:
    // Collects every difference before the first check, so one failing run names all methods of
    // that kind and not just the first.
    void controllerMethods()
    {
        const auto real = qmlMethods(Qarnet::QmlApp::staticMetaObject);
        const auto fake = qmlMethods(Qarnet::Test::FakeQmlApp::staticMetaObject);
        QStringList missing;
        QStringList differ;
        // A method whose parameter types changed has another key, so it shows up as missing here
        // and, unless exempt, as extra below.
        for (auto it = real.cbegin(); it != real.cend(); ++it) {
            const auto found = fake.constFind(it.key());
            if (found == fake.cend()) {
                missing << describe(it.value());
                continue;
            }
            // A slot and an invokable are called alike from QML; a signal must stay a signal.
            const bool realSignal = it.value().methodType() == QMetaMethod::Signal;
            const bool fakeSignal = found.value().methodType() == QMetaMethod::Signal;
            // The return type is not part of the signature that matched the two, so it needs its
            // own comparison.
            if (realSignal != fakeSignal || it.value().returnMetaType() != found.value().returnMetaType())
                differ << describe(it.value()) + QStringLiteral(" / fake: ") + describe(found.value());
        }
        // The test's own side of the fake, as it names it.
        const QMetaObject& meta = Qarnet::Test::FakeQmlApp::staticMetaObject;
        // The fake lists its test-only methods in a class info entry "testSide", as names
        // separated by single spaces. The index is -1 when there is no such entry, hence the check
        // before it is read.
        const int info = meta.indexOfClassInfo("testSide");
        QVERIFY(info >= 0);
        const QSet<QByteArray> testSide = [&] {
            const QList<QByteArray> names = QByteArray(meta.classInfo(info).value()).split(' ');
            return QSet<QByteArray>(names.cbegin(), names.cend());
        }();
        QStringList extra;
        for (auto it = fake.cbegin(); it != fake.cend(); ++it) {
            // The exemption goes by bare name, not by signature, so one listed name covers all its
            // overloads.
            if (!real.contains(it.key()) && !testSide.contains(it.value().name()))
                extra << describe(it.value());
        }
        // The first failing check ends the test, so differences and extras are reported only once
        // nothing is missing.
        QVERIFY2(missing.isEmpty(),
                 qPrintable(QStringLiteral("not in the fake: ") + missing.join(QStringLiteral(", "))));
        QVERIFY2(differ.isEmpty(),
                 qPrintable(QStringLiteral("differ: ") + differ.join(QStringLiteral(", "))));
        QVERIFY2(extra.isEmpty(),
                 qPrintable(QStringLiteral("only in the fake: ") + extra.join(QStringLiteral(", "))));
    }

    // Compares type and notify signal for each property the real controller declares, then looks
    // for properties only the fake has.
    void controllerProperties()
    {
        const QMetaObject& real = Qarnet::QmlApp::staticMetaObject;
        const QMetaObject& fake = Qarnet::Test::FakeQmlApp::staticMetaObject;
        QStringList faults;
        for (int i = real.propertyOffset(); i < real.propertyCount(); ++i) {
            const QMetaProperty property = real.property(i);
            // The lookup is by name, so the order of declaration may differ between the two
            // classes.
            const int index = fake.indexOfProperty(property.name());
            if (index < 0) {
                faults << QStringLiteral("no property %1").arg(QLatin1String(property.name()));
                continue;
            }
            const QMetaProperty other = fake.property(index);
            if (other.metaType() != property.metaType())
                faults << QStringLiteral("%1 is %2, not %3")
                              .arg(QLatin1String(property.name()), QLatin1String(other.typeName()),
                                   QLatin1String(property.typeName()));
            // A notify signal is demanded only where the real property has one. If the fake lacks
            // it, notifySignal() is an invalid method with an empty signature, which differs and
            // is reported.
            if (property.hasNotifySignal() &&
                other.notifySignal().methodSignature() != property.notifySignal().methodSignature())
                faults << QStringLiteral("%1 notifies %2, not %3")
                              .arg(QLatin1String(property.name()),
                                   QLatin1String(other.notifySignal().methodSignature()),
                                   QLatin1String(property.notifySignal().methodSignature()));
        }
        for (int i = fake.propertyOffset(); i < fake.propertyCount(); ++i) {
            if (real.indexOfProperty(fake.property(i).name()) < 0)
                faults << QStringLiteral("only in the fake: %1").arg(QLatin1String(fake.property(i).name()));
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    // Goes from the real enums to the fake's; an enum that only the fake has is not reported.
    void controllerEnums()
    {
        const QMetaObject& real = Qarnet::QmlApp::staticMetaObject;
        const QMetaObject& fake = Qarnet::Test::FakeQmlApp::staticMetaObject;
        for (int i = real.enumeratorOffset(); i < real.enumeratorCount(); ++i) {
            const QMetaEnum e = real.enumerator(i);
            const int index = fake.indexOfEnumerator(e.name());
            QVERIFY2(index >= 0, e.name());
            const QMetaEnum other = fake.enumerator(index);
            // Equal counts, together with the lookup of each real key below, leave no room for an
            // extra key in the fake. Keys are matched by name, so their order is free.
            QCOMPARE(other.keyCount(), e.keyCount());
            for (int k = 0; k < e.keyCount(); ++k)
                QCOMPARE(other.keyToValue(e.key(k)), e.value(k));
        }
    }
};

QTEST_GUILESS_MAIN(TestFakes)
#include "test_fakes.moc"
