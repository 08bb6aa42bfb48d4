/*
 * Looks for the web-process module relative to the running executable's own path and points a web
 * context at the folder found. The search result, found or not, is kept for the life of the
 * process, so a module put in place later goes unnoticed until a restart.
 */
#include "platform/gtk/web_view/web_process_module.h"

#include <optional>

#include "platform/gtk/direct_call/direct_call_wire.h"
#include "platform/gtk/glib/glib_ownership.h"

namespace tesvine::platform::gtk {
namespace {

bool holdsModule(const std::string& folder) {
  GOwned<char> path(g_build_filename(folder.c_str(), direct_call::kModuleFile, nullptr));
  return g_file_test(path.get(), G_FILE_TEST_IS_REGULAR);
}

// Beside the executable in a build tree; in lib/tesvine/ of the prefix it is installed under.
std::optional<std::string> findModuleFolder() {
  GOwned<char> executable(g_file_read_link("/proc/self/exe", nullptr));
  if (!executable) return std::nullopt;
  GOwned<char> bin(g_path_get_dirname(executable.get()));
  for (const char* relative : {"web-process", "../lib/tesvine/web-process"}) {
    GOwned<char> folder(g_build_filename(bin.get(), relative, nullptr));
    // Folds the ".." by text alone, without following symbolic links: /opt/app/bin with the second
    // candidate gives /opt/app/lib/tesvine/web-process.
    GOwned<char> canonical(g_canonicalize_filename(folder.get(), nullptr));
    if (holdsModule(canonical.get())) return std::string(canonical.get());
  }
  return std::nullopt;
}

}  // namespace

const std::optional<std::string>& webProcessModuleFolder() {
  static const std::optional<std::string> folder = findModuleFolder();
  return folder;
}

bool enableDirectCalls(WebKitWebContext* context, const std::string& functionName,
                       const std::string& invokeKey) {
  const std::optional<std::string>& folder = webProcessModuleFolder();
  // Checked before either setter runs, so a false return leaves the context as it was.
  if (!folder || functionName.empty() || invokeKey.empty()) return false;
  webkit_web_context_set_web_extensions_directory(context, folder->c_str());
  webkit_web_context_set_web_extensions_initialization_user_data(
      context, g_variant_new(direct_call::kStartDataType, functionName.c_str(), invokeKey.c_str()));
  return true;
}

}  // namespace tesvine::platform::gtk
