/*
 * Answers automation calls from the session bus by passing each one to the owner's callback and
 * sending the reply whenever the answer comes. A virtual object receives the message, moves to the
 * main thread, checks method and signature, and wraps the call in a shared pending reply that the
 * answer function keeps alive. The service claims the object path and then the name. With a
 * connector it also watches its connection on a timer and registers again on a fresh one after the
 * bus dropped it.
 */
#include "DBusAutomationService.h"

#include "Dispatch.h"
#include "ZentropeLogging.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>
#include <QPointer>
#include <QTimer>

#include <dbus/dbus.h>

ZENTROPE_LOGGING_CATEGORY(lcAutomation, "automation")

namespace zentrope::platform {

namespace {

// These standard names are for calls refused before they reach the owner. Failures of an accepted
// call use errorName instead.
const QString invalidArgsError = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
const QString unknownMethodError = QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod");
constexpr int reopenTimeoutMilliseconds = 5000;
// libdbus stops reading a connection whose received messages still alive exceed its limit
// (63 MiB by default) and QtDBus never starts reading it again, so one large call would leave
// the application deaf. Every call is answered and freed, so a generous limit is safe.
constexpr long maximumReceivedBytes = 1024L * 1024 * 1024;

// The largest byte array among the arguments.
qsizetype largestByteArray(const QList<QVariant>& arguments) {
    // Only top-level arguments are looked at. The result is 0 when none of them is a byte array,
    // so a text reply passes the size check.
    qsizetype largest = 0;
    for (const QVariant& argument : arguments)
        if (argument.typeId() == QMetaType::QByteArray) largest = std::max(largest, argument.toByteArray().size());
    return largest;
}

// The reply owed to one call. Only the first answer is sent; one never given sends the
// fallback error when the last copy of the answer function goes.
class PendingReply {
public:
    PendingReply(QDBusMessage call, QDBusConnection connection, QString fallback, QString oversized)
        : call_(std::move(call)), connection_(std::move(connection)), fallback_(std::move(fallback)),
          oversized_(std::move(oversized)) {}
    ~PendingReply() {
        // Does nothing when an answer was already sent, because sendError tests the same flag.
        sendError(fallback_);
        // The last reference may go while the watcher's own signal is running, when onGone drops
        // the answer, so the watcher must not be deleted on the spot.
        if (callerWatch_) callerWatch_->deleteLater();
    }
    // A copy would carry its own answered_ flag and its own destructor, and so could answer the
    // same call a second time.
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;

    void send(const QList<QVariant>& arguments) {
        // libdbus aborts the whole process on an array over 64 MiB: refuse it here instead.
        if (largestByteArray(arguments) > AutomationService::maximumReplyBytes) {
            qCWarning(lcAutomation) << "An answer was too large for D-Bus and was refused.";
            // The flag must still be clear here: sendError sets it itself, and had it been set
            // before the size check, the caller would never hear of the refusal.
            sendError(oversized_);
            return;
        }
        if (std::exchange(answered_, true)) return;
        connection_.send(call_.createReply(arguments));
    }
    void sendError(const QString& message) {
        if (std::exchange(answered_, true)) return;
        connection_.send(call_.createErrorReply(DBusAutomationService::errorName, message));
    }

    // Runs `onGone` (main thread) when the caller leaves the bus before it was answered: a
    // caller that gives up waiting (its call timed out, it was stopped) closes its connection.
    // D-Bus tells no one of a caller's time-out itself.
    static void watchCaller(const std::shared_ptr<PendingReply>& reply, std::function<void()> onGone) {
        // For a received call, service() is the caller's unique bus name. That name disappears
        // when the caller's connection closes, which is what the watcher reports.
        auto* watcher = new QDBusServiceWatcher(reply->call_.service(), reply->connection_,
                                                QDBusServiceWatcher::WatchForUnregistration);
        reply->callerWatch_ = watcher;
        // The watcher holds the reply weakly. A strong reference would keep the reply alive for as
        // long as the watcher, which only the reply's destructor removes, so a dropped answer
        // would never send its fallback.
        QObject::connect(watcher, &QDBusServiceWatcher::serviceUnregistered, watcher,
                         [weak = std::weak_ptr<PendingReply>(reply), onGone = std::move(onGone)] {
                             const auto pending = weak.lock();
                             if (pending && !pending->answered_) onGone();
                         });
    }

private:
    QDBusMessage call_;
    QDBusConnection connection_;
    QString fallback_;
    QString oversized_;
    bool answered_ = false;
    QPointer<QDBusServiceWatcher> callerWatch_;
};

// Turns an answer into the out arguments of its method. Their order and types make the reply's
// signature: an image gives a byte array and a string, "ays". The general template has no body, so
// a new answer type needs a specialisation of its own.
template <typename T>
QList<QVariant> replyArguments(const T& value);
template <>
QList<QVariant> replyArguments(const AutomationImage& image) {
    return {image.png, image.fileName};
}
template <>
QList<QVariant> replyArguments(const QString& text) {
    return {text};
}
template <>
QList<QVariant> replyArguments(const AutomationService::Nothing&) {
    return {};
}

template <typename T>
AutomationService::Answer<T> answerFor(std::shared_ptr<PendingReply> reply) {
    // std::function copies what it holds, so the reply sits behind a shared pointer: all copies of
    // one answer share one answered_ flag, and the fallback waits until the last copy is gone.
    return [reply = std::move(reply)](std::expected<T, QString> result) {
        if (result) {
            reply->send(replyArguments(*result));
        } else {
            reply->sendError(result.error());
        }
    };
}

// Describes the interface to callers that ask for it and checks nothing. The signatures that are
// enforced stand in dispatch, so a changed method has to be changed in both places.
const char* const introspection = R"(  <interface name="com.zentrope.app.Automation">
    <method name="TakeScreenshot">
      <arg name="captureType" type="s" direction="in"/>
      <arg name="png" type="ay" direction="out"/>
      <arg name="fileName" type="s" direction="out"/>
    </method>
    <method name="ExtractText">
      <arg name="image" type="ay" direction="in"/>
      <arg name="text" type="s" direction="out"/>
    </method>
    <method name="RedactImage">
      <arg name="image" type="ay" direction="in"/>
      <arg name="fileName" type="s" direction="in"/>
      <arg name="png" type="ay" direction="out"/>
      <arg name="fileName" type="s" direction="out"/>
    </method>
    <method name="OpenInEditor">
      <arg name="image" type="ay" direction="in"/>
    </method>
    <method name="Reopen"/>
  </interface>
)";

} // namespace

// Receives the calls made to the object path. Each accepted call is answered by dispatch or by the
// pending reply it creates, not by the return value of handleMessage.
class DBusAutomationService::Object final : public QDBusVirtualObject {
public:
    explicit Object(DBusAutomationService& owner) : owner_(owner) {}

    QString introspect(const QString&) const override { return QString::fromLatin1(introspection); }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.type() != QDBusMessage::MethodCallMessage) return false;
        // D-Bus lets a caller leave the interface out, so an empty one is accepted. Returning
        // false leaves the message to QtDBus.
        if (!message.interface().isEmpty() && message.interface() != interfaceName) return false;
        // Tells QtDBus that the reply will be sent by hand, possibly long after this method has
        // returned.
        message.setDelayedReply(true);
        if (isMainThread()) {
            dispatch(message, connection);
        } else {
            // The message and the connection are captured by value, since the references end with
            // this call while the posted work runs later.
            mainAsync([this, message, connection] { dispatch(message, connection); });
        }
        return true;
    }

private:
    // Runs on the main thread, where the owner's callbacks are expected. Reopen is handled first,
    // then unknown methods and wrong signatures are refused, and only then is a callback called.
    void dispatch(const QDBusMessage& message, const QDBusConnection& connection) {
        const QString member = message.member();
        const QString signature = message.signature();
        // Copies both fallback texts when the call arrives, so changing them on the owner later
        // does not affect a reply already pending.
        auto reply = [&] {
            return std::make_shared<PendingReply>(message, connection, owner_.unansweredMessage, owner_.oversizedReplyMessage);
        };
        auto refuse = [&](const QString& name, const QString& text) {
            QDBusConnection(connection).send(message.createErrorReply(name, text));
        };
        const QList<QVariant> arguments = message.arguments();

        if (member == QLatin1String("Reopen")) {
            // Answered before the callback runs, so the second launch does not wait for whatever
            // onReopen does. Arguments are not checked for this method.
            QDBusConnection(connection).send(message.createReply());
            if (owner_.onReopen) owner_.onReopen();
            return;
        }
        // The signature each method must arrive with: "ays" is a byte array followed by a string.
        // An empty result marks a method that is not known.
        const QString expected = member == QLatin1String("TakeScreenshot") ? QStringLiteral("s")
                                 : member == QLatin1String("RedactImage")  ? QStringLiteral("ays")
                                 : member == QLatin1String("ExtractText") || member == QLatin1String("OpenInEditor")
                                     ? QStringLiteral("ay")
                                     : QString();
        if (expected.isEmpty()) {
            refuse(unknownMethodError, QStringLiteral("No method %1 in %2").arg(member, interfaceName));
            return;
        }
        // This check is what allows arguments.at(0) and at(1) below: an "ay" call to RedactImage
        // has one argument only and must not get that far.
        if (signature != expected) {
            refuse(invalidArgsError, QStringLiteral("%1 takes (%2), not (%3)").arg(member, expected, signature));
            return;
        }
        // Each branch also requires its callback to be set. Without one, the last branch creates a
        // pending reply that dies at the end of the statement, and its destructor sends
        // unansweredMessage.
        if (member == QLatin1String("TakeScreenshot") && owner_.onTakeScreenshot) {
            const std::shared_ptr<PendingReply> pending = reply();
            // The watch is set up before the callback, which may answer at once or keep the answer
            // for later.
            if (owner_.onScreenshotCallerGone) PendingReply::watchCaller(pending, owner_.onScreenshotCallerGone);
            owner_.onTakeScreenshot(arguments.at(0).toString(), answerFor<AutomationImage>(pending));
        } else if (member == QLatin1String("ExtractText") && owner_.onExtractText) {
            owner_.onExtractText(arguments.at(0).toByteArray(), answerFor<QString>(reply()));
        } else if (member == QLatin1String("RedactImage") && owner_.onRedactImage) {
            owner_.onRedactImage(arguments.at(0).toByteArray(), arguments.at(1).toString(), answerFor<AutomationImage>(reply()));
        } else if (member == QLatin1String("OpenInEditor") && owner_.onOpenInEditor) {
            owner_.onOpenInEditor(arguments.at(0).toByteArray(), answerFor<Nothing>(reply()));
        } else {
            // The owner has not taken this method up: the caller still hears back.
            reply();
        }
    }

    DBusAutomationService& owner_;
};

DBusAutomationService::DBusAutomationService(QString serviceName, QDBusConnection connection, Connector reconnect)
    : serviceName_(std::move(serviceName)), connection_(std::move(connection)), object_(std::make_unique<Object>(*this)),
      reconnect_(std::move(reconnect)) {}

// Entries are separated by semicolons and their pairs by commas. "tcp:host=h,guid=1,port=5" is cut
// after its colon, loses the middle pair and is joined again as "tcp:host=h,port=5". An entry
// without a colon stays as it is.
QString DBusAutomationService::withoutServerIdentity(const QString& address) {
    QStringList entries = address.split(QLatin1Char(';'));
    for (QString& entry : entries) {
        const qsizetype colon = entry.indexOf(QLatin1Char(':'));
        if (colon < 0) continue;
        QStringList pairs = entry.mid(colon + 1).split(QLatin1Char(','));
        pairs.removeIf([](const QString& pair) { return pair.startsWith(QLatin1String("guid=")); });
        entry = entry.left(colon + 1) + pairs.join(QLatin1Char(','));
    }
    return entries.join(QLatin1Char(';'));
}

QDBusConnection DBusAutomationService::connectToSessionBus() {
    // QtDBus returns the existing connection for a name already in use, so a repeated name could
    // hand back the dropped connection instead of a new one.
    static int made = 0;
    const QString name = QStringLiteral("zentrope-automation-%1").arg(++made);
    // The address may name the first bus's identity, which a restarted bus no longer has.
    const QString address = withoutServerIdentity(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));
    if (address.isEmpty()) return QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
    return QDBusConnection::connectToBus(address, name);
}

// Runs on each tick of the bus check and returns at once while the connection is up. Otherwise it
// tries one fresh connection, and a failed try is simply repeated on the next tick.
void DBusAutomationService::takeNameBack() {
    if (connection_.isConnected()) return;
    QDBusConnection fresh = reconnect_();
    if (!fresh.isConnected()) {
        // QtDBus keeps connections by name, so failed tries would pile up, one for each tick while
        // the bus is away.
        QDBusConnection::disconnectFromBus(fresh.name());
        return;
    }
    qCInfo(lcAutomation) << "The session bus came back: taking the automation name again.";
    // The name has to be read before connection_ is replaced, as it is needed to let go of the old
    // connection.
    const QString dropped = connection_.name();
    connection_ = fresh;
    // The default session connection is shared by the whole process, so it is not this service's
    // to close.
    if (dropped != QDBusConnection::sessionBus().name()) QDBusConnection::disconnectFromBus(dropped);
    // registerService returns early while this flag is set and would claim nothing on the new bus.
    registered_ = false;
    const Registration registration = registerService();
    if (registration == Registration::alreadyRunning) {
        qCWarning(lcAutomation) << "Automation is off: another instance took the name while the bus was away.";
        busCheck_.reset();
    }
}

DBusAutomationService::~DBusAutomationService() {
    // Runs while object_ still exists, so the path is released before the object behind it is
    // destroyed.
    unregisterService();
}

// Calling it again while registered changes nothing. Each failure leaves registered_ false, and
// the object path is released again when the name was not granted.
AutomationService::Registration DBusAutomationService::registerService() {
    if (registered_) return Registration::registered;
    if (!connection_.isConnected() || !connection_.interface()) {
        qCWarning(lcAutomation) << "Automation is off: there is no session bus.";
        return Registration::unavailable;
    }
    // The limit belongs to one connection, so it is set here, where a connection made by
    // takeNameBack passes too.
    if (auto* raw = static_cast<DBusConnection*>(connection_.internalPointer()))
        dbus_connection_set_max_received_size(raw, maximumReceivedBytes);
    // The object first, so that whoever finds the name finds the object too.
    if (!connection_.registerVirtualObject(objectPath, object_.get())) {
        qCWarning(lcAutomation) << "Automation is off: the object path is taken.";
        return Registration::unavailable;
    }
    // Without queueing, the bus refuses at once when the name is taken. A queued second instance
    // would instead become the owner later, when the first one quits.
    auto answer = connection_.interface()->registerService(serviceName_, QDBusConnectionInterface::DontQueueService,
                                                           QDBusConnectionInterface::DontAllowReplacement);
    if (answer.isValid() && answer.value() == QDBusConnectionInterface::ServiceRegistered) {
        registered_ = true;
        // The bus tells a dropped connection only by it being gone: a restarted session bus
        // would otherwise leave the application without its name until it is started again.
        if (reconnect_ && !busCheck_) {
            // The timer is made once. A registration made from takeNameBack finds it already
            // running and carries on with it.
            busCheck_ = std::make_unique<QTimer>();
            QObject::connect(busCheck_.get(), &QTimer::timeout, [this] { takeNameBack(); });
            busCheck_->start(busCheckInterval);
        }
        return Registration::registered;
    }
    // Frees the path again, so that a later attempt can register the object.
    connection_.unregisterObject(objectPath);
    // Tells the two refusals apart: a name that has an owner means another instance runs, and a
    // name without one means the bus refused for some other reason.
    if (connection_.interface()->isServiceRegistered(serviceName_).value()) return Registration::alreadyRunning;
    qCWarning(lcAutomation).noquote() << "Automation is off: the bus refused the name" << serviceName_;
    return Registration::unavailable;
}

void DBusAutomationService::unregisterService() {
    // Stopped even when registered_ is false, so that no later tick can claim the name again.
    busCheck_.reset();
    if (!std::exchange(registered_, false)) return;
    // The reverse of registering: the name goes first, so nobody finds it without the object
    // behind it.
    connection_.unregisterService(serviceName_);
    connection_.unregisterObject(objectPath);
}

bool DBusAutomationService::requestReopen() {
    if (!connection_.isConnected()) return false;
    QDBusMessage call = QDBusMessage::createMethodCall(serviceName_, objectPath, interfaceName, QStringLiteral("Reopen"));
    // Keeps processing events while it waits, for at most five seconds. A time-out or a missing
    // owner comes back as an error message, which makes the result false.
    QDBusMessage answer = connection_.call(call, QDBus::BlockWithGui, reopenTimeoutMilliseconds);
    return answer.type() == QDBusMessage::ReplyMessage;
}

} // namespace zentrope::platform
