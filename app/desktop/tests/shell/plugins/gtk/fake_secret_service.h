/*
 * Lets code that keeps secrets run over a real bus while the secrets themselves sit in a map that
 * a test can inspect. The constructor opens a connection, registers the fixed objects and then
 * claims the bus name, turning the main context until it has it. After that GDBus hands calls to
 * on_method and property reads to on_get_property, both of which work on that map. They run when
 * the main context is iterated, so a client that blocks the same thread gets no answer, and the
 * map needs no lock as long as tests stay on that thread.
 */
#pragma once
// A stand-in Secret Service on the session bus (org.freedesktop.secrets) with
// one unlocked collection, the "plain" transfer and the calls that libsecret's
// password functions make. Runs in the test's main loop.

#include <gio/gio.h>

#include <map>
#include <stdexcept>
#include <string>

namespace bukira::shell::testing {

class FakeSecretService {
 public:
  // One stored secret. The registration is the id GDBus gave its object path, needed to take that
  // path off the bus again.
  struct Item {
    std::string label;
    std::map<std::string, std::string> attributes;
    std::string secret;
    guint registration = 0;
  };

  FakeSecretService() {
    GError* error = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!address) throw std::runtime_error(error->message);
    // A connection of its own and not the shared one of the process, so the destructor can close
    // it without cutting off the client under test. The message bus flag makes it introduce itself
    // to the bus, which has to happen before it can own a name.
    connection_ = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    g_free(address);
    if (!connection_) throw std::runtime_error(error->message);
    node_ = g_dbus_node_info_new_for_xml(kIntrospection, &error);
    if (!node_) throw std::runtime_error(error->message);
    // The objects are registered before the name is claimed, so a client that sees the name appear
    // finds them in place.
    add(kServicePath, "org.freedesktop.Secret.Service");
    add(kCollectionPath, "org.freedesktop.Secret.Collection");
    // Clients may address the default collection by its alias path, so the same interface is
    // served there too.
    add("/org/freedesktop/secrets/aliases/default", "org.freedesktop.Secret.Collection");
    add(kSessionPath, "org.freedesktop.Secret.Session");
    // The callback is delivered through the main context, so owned_ cannot turn true until the
    // loop below iterates it. `this` is handed over as plain data and has to stay where it is.
    owner_ = g_bus_own_name_on_connection(
        connection_, "org.freedesktop.secrets", G_BUS_NAME_OWNER_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, gpointer self) { static_cast<FakeSecretService*>(self)->owned_ = true; },
        nullptr, this, nullptr);
    // Five seconds, in the microseconds of the monotonic clock. The iteration in the loop does not
    // block, so the deadline is checked even when no event arrives.
    const gint64 deadline = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
    while (!owned_ && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, FALSE);
    // With no flags set, a name that someone else holds just leaves this claim in the queue, and
    // that ends here as a timeout.
    if (!owned_) throw std::runtime_error("the name org.freedesktop.secrets was not acquired");
  }

  // Gives up the name first so that no new client finds the service, then the objects, and the
  // connection after them because unregistering needs it. Items are registered one by one as they
  // are created, so their ids are in the map and not in registrations_.
  ~FakeSecretService() {
    g_bus_unown_name(owner_);
    for (guint id : registrations_) g_dbus_connection_unregister_object(connection_, id);
    for (auto& [path, item] : items) g_dbus_connection_unregister_object(connection_, item.registration);
    g_dbus_connection_close_sync(connection_, nullptr, nullptr);
    g_object_unref(connection_);
    g_dbus_node_info_unref(node_);
  }

  // GDBus holds this object's address as callback data, and a copy would release the same handles
  // a second time.
  FakeSecretService(const FakeSecretService&) = delete;
  FakeSecretService& operator=(const FakeSecretService&) = delete;

  std::map<std::string, Item> items;  // by object path
  bool refuse_writes = false;         // CreateItem answers AccessDenied, as a keyring that stays locked

 private:
  static constexpr const char* kServicePath = "/org/freedesktop/secrets";
  static constexpr const char* kCollectionPath = "/org/freedesktop/secrets/collection/login";
  static constexpr const char* kSessionPath = "/org/freedesktop/secrets/session/s1";
  // GDBus checks incoming calls against this description before they reach on_method, which is why
  // the handlers read their parameters without testing the types. A method added here also needs a
  // branch there, or it gets the empty reply at the end.
  static constexpr const char* kIntrospection = R"(<node>
 <interface name='org.freedesktop.Secret.Service'>
  <method name='OpenSession'><arg type='s' direction='in'/><arg type='v' direction='in'/>
   <arg type='v' direction='out'/><arg type='o' direction='out'/></method>
  <method name='SearchItems'><arg type='a{ss}' direction='in'/><arg type='ao' direction='out'/>
   <arg type='ao' direction='out'/></method>
  <method name='Unlock'><arg type='ao' direction='in'/><arg type='ao' direction='out'/><arg type='o' direction='out'/></method>
  <method name='GetSecrets'><arg type='ao' direction='in'/><arg type='o' direction='in'/>
   <arg type='a{o(oayays)}' direction='out'/></method>
  <method name='ReadAlias'><arg type='s' direction='in'/><arg type='o' direction='out'/></method>
  <property name='Collections' type='ao' access='read'/>
 </interface>
 <interface name='org.freedesktop.Secret.Collection'>
  <method name='CreateItem'><arg type='a{sv}' direction='in'/><arg type='(oayays)' direction='in'/>
   <arg type='b' direction='in'/><arg type='o' direction='out'/><arg type='o' direction='out'/></method>
  <method name='SearchItems'><arg type='a{ss}' direction='in'/><arg type='ao' direction='out'/></method>
  <property name='Items' type='ao' access='read'/>
  <property name='Label' type='s' access='read'/>
  <property name='Locked' type='b' access='read'/>
  <property name='Created' type='t' access='read'/>
  <property name='Modified' type='t' access='read'/>
 </interface>
 <interface name='org.freedesktop.Secret.Item'>
  <method name='Delete'><arg type='o' direction='out'/></method>
  <method name='GetSecret'><arg type='o' direction='in'/><arg type='(oayays)' direction='out'/></method>
  <property name='Locked' type='b' access='read'/>
  <property name='Attributes' type='a{ss}' access='read'/>
  <property name='Label' type='s' access='read'/>
  <property name='Created' type='t' access='read'/>
  <property name='Modified' type='t' access='read'/>
 </interface>
 <interface name='org.freedesktop.Secret.Session'><method name='Close'/></interface>
</node>)";

  static const GDBusInterfaceVTable* vtable() {
    // There is no setter, in keeping with the description, where each property is read-only.
    static const GDBusInterfaceVTable table{&on_method, &on_get_property, nullptr, {}};
    return &table;
  }

  // Puts one object path on the bus and returns its id. `this` goes along as user data, the way
  // the static handlers get back to the object. An id of 0 means failure, for instance when the
  // path already carries that interface.
  guint register_object(const char* path, const char* interface) {
    GError* error = nullptr;
    guint id = g_dbus_connection_register_object(connection_, path, g_dbus_node_info_lookup_interface(node_, interface),
                                                 vtable(), this, nullptr, &error);
    if (!id) throw std::runtime_error(error->message);
    return id;
  }
  void add(const char* path, const char* interface) { registrations_.push_back(register_object(path, interface)); }

  // Copies a dictionary of texts into a map. The & in the format lends pointers into the
  // dictionary without copying, so nothing is freed here, and the map stays valid once the
  // dictionary is released.
  static std::map<std::string, std::string> read_attributes(GVariant* dict) {
    std::map<std::string, std::string> out;
    GVariantIter iter;
    const gchar* key;
    const gchar* value;
    g_variant_iter_init(&iter, dict);
    while (g_variant_iter_next(&iter, "{&s&s}", &key, &value)) out[key] = value;
    return out;
  }

  // Finds the paths of items that have all the wanted pairs; further attributes do not matter.
  // Looking for a=1 finds an item with a=1 and b=2, but looking for both does not find one with
  // a=1 alone. With nothing wanted, every item matches. The result is in the map's order, by path
  // as text, so an item 10 comes before an item 2.
  std::vector<std::string> search(const std::map<std::string, std::string>& wanted) const {
    std::vector<std::string> found;
    for (const auto& [path, item] : items) {
      bool all = true;
      for (const auto& [key, value] : wanted) {
        auto it = item.attributes.find(key);
        all = all && it != item.attributes.end() && it->second == value;
      }
      if (all) found.push_back(path);
    }
    return found;
  }

  static GVariant* path_array(const std::vector<std::string>& paths) {
    GVariantBuilder builder;
    // The type is stated up front, so an empty list still has one.
    g_variant_builder_init(&builder, G_VARIANT_TYPE("ao"));
    for (const auto& path : paths) g_variant_builder_add(&builder, "o", path.c_str());
    return g_variant_builder_end(&builder);
  }

  // Builds the secret as the interface passes it: session, transfer parameters, value and content
  // type. The parameters are empty because the plain transfer needs none. The value is copied by
  // its length, so it may contain NUL bytes and the string may go away afterwards.
  static GVariant* secret_struct(const std::string& value) {
    GVariant* params = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, "", 0, 1);
    GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, value.data(), value.size(), 1);
    return g_variant_new("(o@ay@ays)", kSessionPath, params, bytes, "text/plain");
  }

  // Serves the methods of all four interfaces, told apart by name; the interface is looked at just
  // for SearchItems, which two of them have. Each call must be answered exactly once, since that
  // also gives up the invocation, and a branch that returned without an answer would leave the
  // client waiting for its timeout.
  static void on_method(GDBusConnection*, const gchar*, const gchar* path, const gchar* interface, const gchar* method,
                        GVariant* params, GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<FakeSecretService*>(data);
    const std::string name = method;
    if (name == "OpenSession") {
      const gchar* algorithm = nullptr;
      g_variant_get_child(params, 0, "&s", &algorithm);
      // Only the plain transfer: a client asking for encryption falls back to it.
      if (std::string(algorithm) != "plain") {
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.NotSupported", "only plain");
        return;
      }
      g_dbus_method_invocation_return_value(
          invocation, g_variant_new("(@vo)", g_variant_new_variant(g_variant_new_string("")), kSessionPath));
    } else if (name == "ReadAlias") {
      // Any alias leads to the one collection, whatever name was asked for.
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", kCollectionPath));
    } else if (name == "SearchItems") {
      GVariant* dict = g_variant_get_child_value(params, 0);
      auto found = self->search(read_attributes(dict));
      // The child came with a reference of its own, which is dropped here; the attributes were
      // already copied out.
      g_variant_unref(dict);
      // The service answers with two lists, unlocked and locked items, and the collection with
      // one. Nothing is locked here, so the second list stays empty.
      if (std::string(interface) == "org.freedesktop.Secret.Service") {
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(@ao@ao)", path_array(found), path_array({})));
      } else {
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(@ao)", path_array(found)));
      }
    } else if (name == "Unlock") {
      GVariant* objects = g_variant_get_child_value(params, 0);
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(@ao)o", objects, "/"));
    } else if (name == "GetSecrets") {
      GVariant* wanted = g_variant_get_child_value(params, 0);
      GVariantBuilder builder;
      g_variant_builder_init(&builder, G_VARIANT_TYPE("a{o(oayays)}"));
      GVariantIter iter;
      const gchar* item_path;
      g_variant_iter_init(&iter, wanted);
      // The path is lent by `wanted`, which is therefore released after the loop. Paths that are
      // not stored are passed over, so the reply may have fewer entries than were asked for.
      while (g_variant_iter_next(&iter, "&o", &item_path)) {
        auto it = self->items.find(item_path);
        if (it != self->items.end())
          g_variant_builder_add(&builder, "{o@(oayays)}", item_path, secret_struct(it->second.secret));
      }
      g_variant_unref(wanted);
      g_dbus_method_invocation_return_value(invocation,
                                            g_variant_new("(@a{o(oayays)})", g_variant_builder_end(&builder)));
    } else if (name == "CreateItem" && self->refuse_writes) {
      // This branch stands before the ordinary CreateItem, so a refused write leaves the items as
      // they were.
      g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.AccessDenied",
                                                 "the keyring is locked");
    } else if (name == "CreateItem") {
      GVariant* properties = g_variant_get_child_value(params, 0);
      GVariant* secret = g_variant_get_child_value(params, 1);
      gboolean replace = FALSE;
      g_variant_get_child(params, 2, "b", &replace);
      Item item;
      // The lookup gives null when the property is missing or has another type, and the label then
      // stays empty. The attributes below work the same way.
      GVariant* label = g_variant_lookup_value(properties, "org.freedesktop.Secret.Item.Label", G_VARIANT_TYPE_STRING);
      if (label) {
        item.label = g_variant_get_string(label, nullptr);
        g_variant_unref(label);
      }
      GVariant* attributes =
          g_variant_lookup_value(properties, "org.freedesktop.Secret.Item.Attributes", G_VARIANT_TYPE("a{ss}"));
      if (attributes) {
        item.attributes = read_attributes(attributes);
        g_variant_unref(attributes);
      }
      // Counting from 0, the value is part 2 of the secret, after the session and the parameters.
      // The bytes belong to this variant, so they are copied before it is released.
      GVariant* value = g_variant_get_child_value(secret, 2);
      gsize size = 0;
      const auto* bytes = static_cast<const char*>(g_variant_get_fixed_array(value, &size, 1));
      item.secret.assign(bytes, size);
      g_variant_unref(value);
      g_variant_unref(secret);
      g_variant_unref(properties);
      std::string item_path;
      auto same = self->search(item.attributes);
      // When the client allows replacing and an item with these attributes exists, the first match
      // gets the new label and secret and keeps its path and registration. Otherwise an item is
      // added, even beside one with equal attributes.
      if (replace && !same.empty()) {
        item_path = same.front();
        auto& kept = self->items[item_path];
        kept.label = item.label;
        kept.secret = item.secret;
      } else {
        // The first item gets a path ending in /1. The counter does not go back on Delete, so a
        // path that was given out is not used for another item.
        item_path = std::string(kCollectionPath) + "/" + std::to_string(++self->next_item_);
        // Registered before it goes into the map, so the stored item carries its id, and a failed
        // registration leaves no entry behind.
        item.registration = self->register_object(item_path.c_str(), "org.freedesktop.Secret.Item");
        self->items[item_path] = std::move(item);
      }
      // The slash in the prompt's place tells the client that no prompt is needed and the item is
      // ready.
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(oo)", item_path.c_str(), "/"));
    } else if (name == "Delete") {
      // Delete takes no arguments: the object path the call was sent to says which item is meant.
      auto it = self->items.find(path);
      if (it != self->items.end()) {
        // Has to come before the erase, which destroys the entry that holds the id.
        g_dbus_connection_unregister_object(self->connection_, it->second.registration);
        self->items.erase(it);
      }
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", "/"));
    } else if (name == "GetSecret") {
      auto it = self->items.find(path);
      // An item that is not stored gives an empty secret and not an error.
      g_dbus_method_invocation_return_value(
          invocation, g_variant_new("(@(oayays))", secret_struct(it == self->items.end() ? "" : it->second.secret)));
    } else {
      // An empty reply, for the session's Close and for any other method without a branch above.
      g_dbus_method_invocation_return_value(invocation, nullptr);
    }
  }

  // Answers property reads for the service, the collection and the items. The order of the checks
  // carries meaning: each one narrows down what the lines after it can still be asked for.
  static GVariant* on_get_property(GDBusConnection*, const gchar*, const gchar* path, const gchar* interface,
                                   const gchar* property, GError**, gpointer data) {
    auto* self = static_cast<FakeSecretService*>(data);
    const std::string name = property;
    const std::string iface = interface;
    // The service has this single property, so its name is not looked at.
    if (iface == "org.freedesktop.Secret.Service") return path_array({kCollectionPath});
    // Collection and items share this property and the two times below, so they are answered
    // before the interface is told apart. Everything counts as unlocked.
    if (name == "Locked") return g_variant_new_boolean(FALSE);
    if (name == "Created" || name == "Modified") return g_variant_new_uint64(0);
    if (iface == "org.freedesktop.Secret.Collection") {
      if (name == "Items") {
        std::vector<std::string> paths;
        for (const auto& [item_path, item] : self->items) paths.push_back(item_path);
        return path_array(paths);
      }
      // Label is the one property of the collection left at this point.
      return g_variant_new_string("Login");
    }
    // From here on it is an item, and the path says which. If it is not stored, the label and the
    // attributes come back empty.
    auto it = self->items.find(path);
    if (name == "Label") return g_variant_new_string(it == self->items.end() ? "" : it->second.label.c_str());
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a{ss}"));
    if (it != self->items.end())
      for (const auto& [key, value] : it->second.attributes)
        g_variant_builder_add(&builder, "{ss}", key.c_str(), value.c_str());
    // Whatever is not the label is taken to be the attributes, the last property that the
    // description gives an item.
    return g_variant_builder_end(&builder);
  }

  GDBusConnection* connection_ = nullptr;
  GDBusNodeInfo* node_ = nullptr;
  guint owner_ = 0;
  // Set by the callback for the acquired name and watched by the constructor's loop.
  bool owned_ = false;
  int next_item_ = 0;
  // Ids of the fixed objects alone, in the order in which add() registered them.
  std::vector<guint> registrations_;
};

}  // namespace bukira::shell::testing
