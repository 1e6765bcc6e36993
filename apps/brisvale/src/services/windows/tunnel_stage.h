#pragma once

#include <QObject>
#include <QString>

#include <optional>

#include "platform/core/enum_names.h"
#include "platform/core/json.h"

namespace brisvale {

// The stages the tunnel service reports in a reply's "phase".
BRISVALE_NAMED_ENUM(TunnelStage, connected, connecting, disconnecting, disconnected, waitingConnection, authenticating,
                    reconnect, noConnection, preparing, denied, exiting);

// The service's code of a stage ("wait_connection" for waitingConnection, "prepare" for
// preparing, ...).
QString tunnelStageCode(TunnelStage stage);
// The stage whose code equals the text exactly; no text or no match gives disconnected.
TunnelStage tunnelStageFromPhase(const std::optional<QString>& phase);
// The same for a JSON value: only a string is a text.
TunnelStage tunnelStageFromPhase(const platform::Json* phase);

// The broadcast stream of stages: subscribers see the stages published after they connected,
// nothing is replayed. Connect with Qt::QueuedConnection, so a subscriber runs after the code
// that published has gone on (as an asynchronous stream delivers). GUI thread only.
class TunnelStageStream final : public QObject {
  Q_OBJECT

 public:
  TunnelStageStream() = default;
  Q_DISABLE_COPY_MOVE(TunnelStageStream)

  void publish(TunnelStage stage) { emit stagePublished(stage); }

 signals:
  void stagePublished(brisvale::TunnelStage stage);
};

}  // namespace brisvale
