/*
 * Follows the desktop's colour scheme through GSettings and tells subscribers when it switches
 * between light and dark. The constructor reads the first value and connects the change signal;
 * onChanged then compares, stores and notifies. Without the schema or its key nothing is connected
 * and the initial theme stays.
 */
#include "platform/gtk/window/system_theme.h"

#include <gtk/gtk.h>

#include <cstring>
#include <vector>

namespace tesvine::platform::gtk {
namespace {

constexpr const char* kInterfaceSchema = "org.gnome.desktop.interface";
constexpr const char* kColorSchemeKey = "color-scheme";

}  // namespace

SystemTheme::SystemTheme() {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (!source) return;
  // Looked up first because GSettings aborts the program when asked for a schema that is not
  // installed.
  GOwned<GSettingsSchema> schema(g_settings_schema_source_lookup(source, kInterfaceSchema, TRUE));
  if (!schema || !g_settings_schema_has_key(schema.get(), kColorSchemeKey)) return;
  settings_ = GObjectRef<GSettings>::adopt(g_settings_new_full(schema.get(), nullptr, nullptr));
  if (!settings_) return;
  theme_ = read();  // reading the key also makes GSettings report its changes
  signals_.connect<signal::SettingChanged>(settings_.get(), kColorSchemeKey,
                                           &SystemTheme::onChanged, this);
}

int SystemTheme::subscribe(Listener listener) {
  int id = nextId_++;
  listeners_.emplace(id, std::move(listener));
  return id;
}

void SystemTheme::unsubscribe(int id) {
  listeners_.erase(id);
}

// Needs settings_ to be set. Every value but "prefer-dark" counts as light.
Theme SystemTheme::read() const {
  GOwned<char> value(g_settings_get_string(settings_.get(), kColorSchemeKey));
  return value && std::strcmp(value.get(), "prefer-dark") == 0 ? Theme::Dark : Theme::Light;
}

void SystemTheme::onChanged(GSettings*, const char*, gpointer self) {
  auto* theme = static_cast<SystemTheme*>(self);
  Theme now = theme->read();
  if (now == theme->theme_) return;
  theme->theme_ = now;
  // A listener may unsubscribe itself (its window went away) while we iterate.
  std::vector<int> ids;
  for (const auto& [id, listener] : theme->listeners_) ids.push_back(id);
  for (int id : ids) {
    auto it = theme->listeners_.find(id);
    // Skips a listener that an earlier one removed during this round.
    if (it == theme->listeners_.end()) continue;
    // Copied so that a listener that unsubscribes itself is not destroyed while it runs.
    Listener listener = it->second;
    listener(now);
  }
}

// The setting belongs to the default screen, so it affects the application's other GTK windows
// there too.
void applyThemeToToolkit(Theme theme) {
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) return;
  g_object_set(settings, "gtk-application-prefer-dark-theme", theme == Theme::Dark ? TRUE : FALSE,
               nullptr);
}

}  // namespace tesvine::platform::gtk
