#pragma once

#include <memory>

#include <glib-object.h>

namespace vexan::testing::usb {

// An owned reference to a GObject, dropped when it goes.
struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T>
using GObjectRef = std::unique_ptr<T, GObjectUnref>;

// Takes a new reference of its own to `object`.
template <class T>
GObjectRef<T> add_ref(T* object) {
  return GObjectRef<T>(static_cast<T*>(g_object_ref(object)));
}

}  // namespace vexan::testing::usb
