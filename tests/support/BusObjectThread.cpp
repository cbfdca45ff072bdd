#include "support/BusObjectThread.h"

#include <QObject>

TBusObjectThread::TBusObjectThread(QObject& object, TName name,
                                   QDBusConnection::RegisterOptions options)
    : object_(object), name_(std::move(name)),
      bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, name_.connection)) {
    if (!bus_.isConnected())
        return;
    thread_.start();
    object_.moveToThread(&thread_);
    // The bus gives the object helpers of its own, made and removed on the
    // object's thread.
    Run([this, options] {
        registered_ = bus_.registerObject(name_.path, &object_, options) &&
                      bus_.registerService(name_.service);
    });
}

TBusObjectThread::~TBusObjectThread() {
    if (!thread_.isRunning())
        return;
    // Back to the thread that destroys it, before its own thread goes.
    QThread* const home = QThread::currentThread();
    Run([this, home] {
        bus_.unregisterService(name_.service);
        bus_.unregisterObject(name_.path);
        object_.moveToThread(home);
    });
    thread_.quit();
    thread_.wait();
}

void TBusObjectThread::Run(const std::function<void()>& work) {
    QMetaObject::invokeMethod(&object_, work, Qt::BlockingQueuedConnection);
}
