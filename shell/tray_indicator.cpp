/*
 * Subclasses the indicator library's GObject type to get hold of the status icon it falls back to
 * when there is no tray host. Two overridden hooks record and forget that icon, and the tooltip is
 * kept in the instance so that it reaches the icon whichever of the two comes first. Callers see a
 * plain AppIndicator pointer, which the functions cast back to the subclass, so it must come from
 * tray_indicator_new.
 */
#include "shell/tray_indicator.h"

#include <libayatana-appindicator/app-indicator.h>

namespace {

struct VexanTrayIndicator {
  // Must stay the first member: GObject uses one address for the instance and its parent part.
  AppIndicator parent;
  GtkStatusIcon* status_icon;  // borrowed: the parent class owns the fallback's icon
  gchar* tooltip;
};

struct VexanTrayIndicatorClass {
  AppIndicatorClass parent_class;
};

// Generates the type's registration and the vexan_tray_indicator_parent_class pointer, through
// which the hooks below reach the parent's versions.
G_DEFINE_TYPE(VexanTrayIndicator, vexan_tray_indicator, APP_INDICATOR_TYPE)

VexanTrayIndicator* as_tray(AppIndicator* indicator) {
  return G_TYPE_CHECK_INSTANCE_CAST(indicator, vexan_tray_indicator_get_type(), VexanTrayIndicator);
}

// GtkStatusIcon is deprecated in GTK 3 but is what the indicator library falls back to.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS
void apply_tooltip(VexanTrayIndicator* self) {
  // Either may be missing: the icon while a tray host is in use, the text before the first tooltip
  // is set.
  if (self->status_icon && self->tooltip) {
    gtk_status_icon_set_tooltip_text(self->status_icon, self->tooltip);
  }
}

GtkStatusIcon* tray_fallback(AppIndicator* indicator) {
  auto* parent = APP_INDICATOR_CLASS(vexan_tray_indicator_parent_class);
  // The parent still creates the icon; this hook only remembers it and gives it a tooltip that may
  // have been set long before.
  GtkStatusIcon* icon = parent->fallback ? parent->fallback(indicator) : nullptr;
  VexanTrayIndicator* self = as_tray(indicator);
  self->status_icon = icon;
  apply_tooltip(self);
  return icon;
}
G_GNUC_END_IGNORE_DEPRECATIONS

void tray_unfallback(AppIndicator* indicator, GtkStatusIcon* icon) {
  VexanTrayIndicator* self = as_tray(indicator);
  // The pointer is borrowed, so it is forgotten before the parent lets go of the icon; a later
  // tooltip update would otherwise use a dead object. A different icon leaves it alone.
  if (self->status_icon == icon) self->status_icon = nullptr;
  auto* parent = APP_INDICATOR_CLASS(vexan_tray_indicator_parent_class);
  if (parent->unfallback) parent->unfallback(indicator, icon);
}

void tray_finalize(GObject* object) {
  VexanTrayIndicator* self = as_tray(APP_INDICATOR(object));
  g_clear_pointer(&self->tooltip, g_free);
  // Chaining up comes last, because the parent's finalize ends the life of the instance and its
  // fields.
  G_OBJECT_CLASS(vexan_tray_indicator_parent_class)->finalize(object);
}

void vexan_tray_indicator_class_init(VexanTrayIndicatorClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = tray_finalize;
  AppIndicatorClass* indicator_class = APP_INDICATOR_CLASS(klass);
  indicator_class->fallback = tray_fallback;
  indicator_class->unfallback = tray_unfallback;
}

void vexan_tray_indicator_init(VexanTrayIndicator* self) {
  self->status_icon = nullptr;
  self->tooltip = nullptr;
}

}  // namespace

namespace vexan::shell {

AppIndicator* tray_indicator_new(const char* id, const char* icon_name, const char* icon_folder) {
  // The library's own constructor would make the base type, so the subclass is created by
  // property; "ApplicationStatus" is the category in text form.
  return APP_INDICATOR(g_object_new(vexan_tray_indicator_get_type(), "id", id, "category",
                                    "ApplicationStatus", "icon-name", icon_name, "icon-theme-path",
                                    icon_folder, nullptr));
}

void tray_indicator_set_tooltip(AppIndicator* indicator, const std::string& text) {
  VexanTrayIndicator* self = as_tray(indicator);
  g_free(self->tooltip);
  self->tooltip = g_strdup(text.c_str());
  // A tray host shows the title and the fallback icon its tooltip, so both are updated whichever
  // is in use.
  app_indicator_set_title(indicator, self->tooltip);
  apply_tooltip(self);
}

GtkStatusIcon* tray_indicator_status_icon(AppIndicator* indicator) {
  return as_tray(indicator)->status_icon;
}

std::string tray_indicator_status_icon_tooltip(AppIndicator* indicator) {
  GtkStatusIcon* icon = tray_indicator_status_icon(indicator);
  // The result is empty both without a fallback icon and when the icon has no tooltip.
  if (!icon) return {};
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gchar* text = gtk_status_icon_get_tooltip_text(icon);
  G_GNUC_END_IGNORE_DEPRECATIONS
  std::string out = text ? text : "";
  // GTK returns a copy that the caller owns; g_free accepts the null case too.
  g_free(text);
  return out;
}

}  // namespace vexan::shell
