#pragma once

#include <QString>

#include <optional>

namespace zorva {

// The plugins that come with the runtime bundle, put where the runtime loads
// them: copied into ~/.zudovada/plugins and registered in the "plugins"
// object of ~/.zudovada/zudovada.json. Blocking file work: callers on the UI
// thread run these in the background. Failures throw FileError.
namespace runtimeplugins {

// The service's own plugins: their entries go when neither their folder nor a
// load path of theirs is left.
inline constexpr const char* servicePluginNames[] = {"dedavur-studio", "zorvabot-tools", "zorvanote-tools"};

// The identifier of the plugin in `folder`: its "zudovada.plugin.json" must
// parse to an object with a "configSchema" key and a text "id".
std::optional<QString> pluginIdentifier(const QString& folder);

// Copies every valid plugin folder of `bundleDirectory`'s "plugins" and
// "zudovada/Resources/Agent/plugins" (the second wins a name) into the
// runtime's plugin folder, under the source folder's name.
void installBundledPlugins(const QString& bundleDirectory);

// Registers every valid plugin folder of the runtime's plugin folder in its
// configuration file, keeping every other key. A configuration file that
// cannot be read or parsed is left untouched and the call throws.
void ensureConfigLoadsBundledPlugins();

// Copies the folder `from` to `to` (which must not exist), links as links.
void copyFolder(const QString& from, const QString& to);

}  // namespace runtimeplugins
}  // namespace zorva
