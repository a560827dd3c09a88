// Scrolls the server drop-down over the generated catalogue (500 data centres, 5,000 servers) by
// wheel events for 5 s each: unfiltered, with a search that hides ten rows in eleven, and a plain
// list of 5,000 empty rows for comparison. Prints frames per second and the median frame time.
#include "api/datacenterlistmodel.h"
#include "api/networkapi.h"
#include "app/qmlregistrations.h"
#include "fakes/fakeqmlapp.h"
#include "foundation/settings/settings.h"
#include "generatedcatalogue.h"
#include "support/tempxdghome.h"
#include "support/xvfbdisplay.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMetaObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Measures how smoothly a QML list scrolls, on a virtual X display with Qt Quick's software
// renderer. main reads the generated catalogue into a model, hands it to the scene through a
// context property and opens the drop-down's popup; scroll then runs three times, on the full
// list, on the filtered list and on a plain list that takes the drop-down's place. Between the
// steps waitFor turns the event loop until the scene is ready. A Figures holds the result of one
// run, and its median stays 0 when no frame was timed.
struct Figures
{
    double fps = 0;
    double medianFrameMs = 0;
};

// Tests the condition between slices of event handling, so that the events that make it true can
// arrive. It is tested before the clock, so a condition that already holds returns without
// handling any event.
bool waitFor(const std::function<bool()>& condition, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// One wheel step every 16 ms, turning at either end; a frame's time runs from the wheel event
// to the frame that shows it.
Figures scroll(QQuickView& view, QQuickItem* list)
{
    const QPointF point = list->mapToScene(QPointF(list->width() / 2, list->height() / 2));
    std::vector<double> frames;
    // Time of the oldest wheel event not yet shown, or -1 when none waits. Later events before the
    // same frame do not move it: events at 0 and 16 ms with a frame at 20 ms give one sample of 20
    // ms. A frame with no event waiting counts towards the rate only.
    qint64 pendingSince = -1;
    int swapped = 0;
    QElapsedTimer clock;
    clock.start();
    const auto connection = QObject::connect(&view, &QQuickWindow::frameSwapped, [&] {
        ++swapped;
        if (pendingSince >= 0) {
            frames.push_back((clock.nsecsElapsed() - pendingSince) / 1e6);
            pendingSince = -1;
        }
    });
    // A negative wheel angle scrolls down, so a run starts downwards until the list reports its
    // end.
    int direction = -1;
    QTimer wheel;
    wheel.setInterval(16);
    wheel.setTimerType(Qt::PreciseTimer);
    QObject::connect(&wheel, &QTimer::timeout, [&] {
        if (list->property("atYEnd").toBool()) {
            direction = 1;
        } else if (list->property("atYBeginning").toBool()) {
            direction = -1;
        }
        if (pendingSince < 0) {
            pendingSince = clock.nsecsElapsed();
        }
        QWheelEvent event(point, view.mapToGlobal(point), QPoint(), QPoint(0, 120 * direction), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&view, &event);
    });
    swapped = 0;
    const qint64 start = clock.nsecsElapsed();
    wheel.start();
    QEventLoop loop;
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    wheel.stop();
    // The time that really passed, since the loop can end a little later than the 5 s asked for.
    const double seconds = (clock.nsecsElapsed() - start) / 1e9;
    // The handler refers to this function's local variables, while the view lives on into the next
    // run; left connected, it would write to them after they are gone.
    QObject::disconnect(connection);

    Figures out;
    out.fps = swapped / seconds;
    if (!frames.empty()) {
        std::sort(frames.begin(), frames.end());
        out.medianFrameMs = frames[frames.size() / 2];
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    // The X server has to be up before the QGuiApplication, which connects to a display when it is
    // made.
    XvfbDisplay display;
    if (!display.start()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    // Set before the application and its first window, because Qt reads these while starting up
    // and picks the renderer only once.
    qputenv("QT_QUICK_BACKEND", "software");
    qputenv("QT_LOGGING_RULES", "*.debug=false;qml.debug=false");
    TempXdgHome home;
    // The generated centres have no flag pictures; their load warnings are not what is measured.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QGuiApplication app(argc, argv);
    Qarnet::registerQarnQmlTypes();

    Qarnet::NetworkApi api;
    if (!api.parseAllDataCenterServersReply(generatedReply(), false)) {
        std::fprintf(stderr, "the generated catalogue was not read\n");
        return 1;
    }
    Qarnet::DataCenterListModel servers(true);
    servers.requestToUpdate(api.dataCenterList(), false, QString());
    // Made before the engine, so they outlive the documents that read them.
    Qarnet::Test::FakeQmlApp qmlApp;
    Qarnet::Qarn::Settings settings;
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("qmlApp"), &qmlApp);
    engine.rootContext()->setContextProperty(QStringLiteral("clientSettings"), &settings);
    engine.rootContext()->setContextProperty(QStringLiteral("serverListModel"), &servers);

    QQuickView view(&engine, nullptr);
    // A qrc source loads within the call, so the status can be read right after it.
    view.setSource(QUrl(QStringLiteral("qrc:/bench/scene.qml")));
    if (view.status() != QQuickView::Ready) {
        std::fprintf(stderr, "the scene did not load\n");
        return 1;
    }
    view.show();
    // Qt Quick draws only for an exposed window; without this wait the first run could start with
    // no frames coming.
    if (!waitFor([&] { return view.isExposed(); })) {
        std::fprintf(stderr, "the window was not shown\n");
        return 1;
    }

    QObject* root = view.rootObject();
    auto* combo = root->findChild<QQuickItem*>(QStringLiteral("servers"));
    auto* emptyArea = root->findChild<QQuickItem*>(QStringLiteral("emptyArea"));
    auto* emptyList = root->findChild<QQuickItem*>(QStringLiteral("emptyList"));
    QObject* popup = combo->property("popup").value<QObject*>();
    QMetaObject::invokeMethod(popup, "open");
    QQuickItem* list = nullptr;
    // The list is looked up on each try, as it may exist only once the popup opens. The opened
    // property turns true after the opening transition, which keeps that out of the figures.
    if (!waitFor([&] {
            list = root->findChild<QQuickItem*>(QStringLiteral("comboList"));
            return popup->property("opened").toBool() && list;
        })) {
        std::fprintf(stderr, "the list did not open\n");
        return 1;
    }

    const Figures unfiltered = scroll(view, list);
    // Only servers whose number ends in 0: 500 of the 5,500 rows.
    combo->setProperty("filterText", QStringLiteral("0 - "));
    // The search text is in a name such as VPN70 - City7 but not in VPN71 - City7. Events queued
    // by the new filter run here, before the clock starts.
    QCoreApplication::processEvents();
    const Figures filtered = scroll(view, list);
    QMetaObject::invokeMethod(popup, "close");
    // Waits for the popup to go, so that its closing frames do not count for the plain list.
    waitFor([&] { return !popup->property("visible").toBool(); });
    combo->setVisible(false);
    emptyArea->setVisible(true);
    const Figures empty = scroll(view, emptyList);

    std::printf("combobox-scroll-unfiltered-fps: %.1f fps\n", unfiltered.fps);
    std::printf("combobox-scroll-unfiltered-frame-time: %.2f ms\n", unfiltered.medianFrameMs);
    std::printf("combobox-scroll-filtered-fps: %.1f fps\n", filtered.fps);
    std::printf("combobox-scroll-filtered-frame-time: %.2f ms\n", filtered.medianFrameMs);
    std::printf("combobox-scroll-empty-list-fps: %.1f fps\n", empty.fps);
    std::printf("combobox-scroll-empty-list-frame-time: %.2f ms\n", empty.medianFrameMs);
    // A median of 0 means no frame was timed, and there is nothing to divide by. Otherwise 8 ms
    // against 4 ms for the plain list prints 2.00 x.
    if (empty.medianFrameMs > 0) {
        std::printf("combobox-scroll-unfiltered-frame-ratio: %.2f x\n",
                    unfiltered.medianFrameMs / empty.medianFrameMs);
        std::printf("combobox-scroll-filtered-frame-ratio: %.2f x\n",
                    filtered.medianFrameMs / empty.medianFrameMs);
    }
    return 0;
}
