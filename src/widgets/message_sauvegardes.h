#pragma once
// The announcement about the automatic snapshots (store/sante_instantanes.h) as the box the window
// that performed the write shows once: a warning when they stopped, an information when they work
// again.
#include <filesystem>
#include <optional>

#include "widgets/message.h"

namespace korvalis {

// None when there is nothing new to tell; the announcement is then marked as told.
std::optional<Message> message_sauvegardes(const std::filesystem::path& db_path);

}  // namespace korvalis
