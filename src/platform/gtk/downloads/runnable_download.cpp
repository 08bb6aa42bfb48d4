/*
 * Asks GIO for a file's content type and execute permission in one query, then sorts the file by
 * them. A type that is, or descends from, a listed one is named by its description alone;
 * otherwise the execute permission decides. Failed lookups return a kind too, so only a fully
 * answered query can give nullopt.
 */
#include "platform/gtk/downloads/runnable_download.h"

#include <gio/gio.h>

#include <array>
#include <string_view>

#include "platform/gtk/glib/glib_ownership.h"

namespace tesvine::platform::gtk {
namespace {

// Types whose default program runs, installs or launches what the file holds. Scripts are
// kinds of "application/x-executable" in the shared MIME database, and ELF programs are
// often typed as shared libraries.
constexpr std::array<std::string_view, 18> kRunnableTypes = {
    "application/x-executable",
    "application/x-sharedlib",
    "application/x-pie-executable",
    "application/x-desktop",
    "application/x-ms-dos-executable",
    "application/x-msdownload",
    "application/x-msi",
    "application/x-ms-shortcut",
    "application/x-bat",
    "application/x-java-archive",
    "application/x-java-jnlp-file",
    "application/vnd.debian.binary-package",
    "application/x-rpm",
    "application/vnd.flatpak",
    "application/vnd.flatpak.ref",
    "application/vnd.flatpak.repo",
    "application/vnd.appimage",
    "application/x-iso9660-appimage",
};

std::string describe(const char* type) {
  GOwned<char> description(g_content_type_get_description(type));
  // The result is a std::string, so the text is copied before GOwned frees it.
  return description ? description.get() : type;
}

}  // namespace

std::optional<std::string> runnableKind(const std::filesystem::path& file) {
  GObjectRef<GFile> handle = GObjectRef<GFile>::adopt(g_file_new_for_path(file.c_str()));
  // No flags means symlinks are followed: the target is judged, not the link.
  GObjectRef<GFileInfo> info = GObjectRef<GFileInfo>::adopt(g_file_query_info(
      handle.get(), G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE "," G_FILE_ATTRIBUTE_ACCESS_CAN_EXECUTE,
      G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
  if (!info) return std::string("unknown");
  // Borrowed from `info`, which must outlive each use of `type`.
  const char* type = g_file_info_get_content_type(info.get());
  if (!type) return std::string("unknown");
  for (std::string_view runnable : kRunnableTypes) {
    // Matches subtypes as well, so application/x-shellscript is caught through
    // application/x-executable. The std::string supplies the terminating NUL a string_view doesn't
    // promise.
    if (g_content_type_is_a(type, std::string(runnable).c_str())) return describe(type);
  }
  // Reached by unlisted types only: a text file with mode 755 ends here.
  if (g_file_info_get_attribute_boolean(info.get(), G_FILE_ATTRIBUTE_ACCESS_CAN_EXECUTE)) {
    return describe(type) + " marked as a program";
  }
  return std::nullopt;
}

}  // namespace tesvine::platform::gtk
