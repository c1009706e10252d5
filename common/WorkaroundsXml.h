// Element classes of the workaround file format: a "WorkaroundsRegistry" holding a "Version" text and a list of
// "Workaround" entries (Id, State, Priority, SocName), on the XML binding runtime of common/xml.
#pragma once

#include <cstdint>
#include <string>

#include "common/xml/LmxBinding.h"

namespace vexaov {

class c_Workaround {
 public:
  c_Workaround() = default;
  LMX_ENTRY_POINTS(c_Workaround)
  LMX_STRING_UNMARSHAL
  // A copy marks all four children present.
  c_Workaround(const c_Workaround& other);
  c_Workaround& operator=(const c_Workaround& other);
  virtual ~c_Workaround() = default;

  static const char* element_name() { return "Workaround"; }

  std::uint32_t get_Id() const { return m_Id; }
  // Each setter stores the value, records the field as present and always returns 0, so an entry
  // counts as complete only after all four setters have run.
  int set_Id(std::uint32_t value) { m_Id = value; m_IdSet = true; return 0; }
  std::int32_t get_State() const { return m_State; }
  int set_State(std::int32_t value) { m_State = value; m_StateSet = true; return 0; }
  std::int32_t get_Priority() const { return m_Priority; }
  int set_Priority(std::int32_t value) { m_Priority = value; m_PrioritySet = true; return 0; }
  const std::string& get_SocName() const { return m_SocName; }
  int set_SocName(const std::string& value) { m_SocName = value; m_SocNameSet = true; return 0; }
  // A default-constructed entry fails this check until Id, State, Priority and SocName have each
  // been set, either through the setters or by copying.
  bool is_occurs_ok() const { return m_IdSet && m_StateSet && m_PrioritySet && m_SocNameSet; }

  void swap(c_Workaround& other);
  // Swapping with a freshly built entry returns every field to zero or empty and clears all four
  // presence flags in one step.
  void reset() { c_Workaround fresh; swap(fresh); }
  static const char* ns_map() { return ""; }

  lmx::elmx_error unmarshal(lmx::c_xml_reader& reader, const char* name);
  lmx::elmx_error marshal(lmx::c_xml_writer& writer, const char* name) const;

 private:
  // Each value field starts at zero or empty, and its matching flag below starts false; the value
  // and the flag change together only through the setters.
  std::uint32_t m_Id = 0;
  std::int32_t m_State = 0;
  std::int32_t m_Priority = 0;
  std::string m_SocName;
  // The presence flags are tracked apart from the values, so a field set to 0 or an empty name
  // still counts as present.
  bool m_IdSet = false;
  bool m_StateSet = false;
  bool m_PrioritySet = false;
  bool m_SocNameSet = false;
};

// Holds the Workaround entries in order; nothing in it is required, so is_occurs_ok is true even
// for an empty list.
class c_Workarounds {
 public:
  c_Workarounds() = default;
  LMX_ENTRY_POINTS(c_Workarounds)
  LMX_STRING_UNMARSHAL
  c_Workarounds(const c_Workarounds& other) = default;
  c_Workarounds& operator=(const c_Workarounds& other) = default;
  virtual ~c_Workarounds() = default;

  static const char* element_name() { return "Workarounds"; }

  std::size_t size_Workaround() const { return m_Workaround.size(); }
  const c_Workaround& get_Workaround(std::size_t index) const { return m_Workaround.get(index); }
  // The const and non-const overloads call different list accessors, get and get_grow, so they
  // need not behave alike for the same index.
  c_Workaround& get_Workaround(std::size_t index) { return m_Workaround.get_grow(index); }
  c_Workaround& assign_Workaround(std::size_t index, const c_Workaround& value);
  // The new entry is added at the end and can then be filled through back_Workaround; the return
  // value is always 0.
  int append_Workaround() { m_Workaround.append(); return 0; }
  c_Workaround& back_Workaround() { return m_Workaround.back(); }
  int insert_Workaround(std::size_t index) { m_Workaround.insert(index); return 0; }
  void delete_Workaround(std::size_t index) { m_Workaround.erase(index); }
  void clear_Workaround() { m_Workaround.clear(); }
  bool is_occurs_ok() const { return true; }

  // The list is the only member, so swapping it exchanges the whole element.
  void swap(c_Workarounds& other) { m_Workaround.swap(other.m_Workaround); }
  void reset() { c_Workarounds fresh; swap(fresh); }
  static const char* ns_map() { return ""; }

  lmx::elmx_error unmarshal(lmx::c_xml_reader& reader, const char* name);
  lmx::elmx_error marshal(lmx::c_xml_writer& writer, const char* name) const;

 private:
  lmx::c_owned_list<c_Workaround> m_Workaround;
};

// The root element: a Version text plus one Workarounds list, where only Version must be set for
// is_occurs_ok to hold.
class c_WorkaroundsRegistry {
 public:
  c_WorkaroundsRegistry() = default;
  LMX_ENTRY_POINTS(c_WorkaroundsRegistry)
  LMX_STRING_UNMARSHAL
  // A copy marks Version and Workarounds present.
  c_WorkaroundsRegistry(const c_WorkaroundsRegistry& other);
  c_WorkaroundsRegistry& operator=(const c_WorkaroundsRegistry& other);
  virtual ~c_WorkaroundsRegistry() = default;

  static const char* element_name() { return "WorkaroundsRegistry"; }

  const std::string& get_Version() const { return m_Version; }
  int set_Version(const std::string& value) { m_Version = value; m_VersionSet = true; return 0; }
  const c_Workarounds& get_Workarounds() const { return m_Workarounds; }
  // Taking the mutable reference marks Workarounds present even if the caller only reads through
  // it, so isset_Workarounds turns true either way.
  c_Workarounds& get_Workarounds() { m_WorkaroundsSet = true; return m_Workarounds; }
  c_Workarounds& assign_Workarounds(const c_Workarounds& value);
  bool isset_Workarounds() const { return m_WorkaroundsSet; }
  // Workarounds is left out of the check, so a registry with a Version and no list still passes.
  bool is_occurs_ok() const { return m_VersionSet; }

  void swap(c_WorkaroundsRegistry& other);
  void reset() { c_WorkaroundsRegistry fresh; swap(fresh); }
  static const char* ns_map() { return ""; }

  lmx::elmx_error unmarshal(lmx::c_xml_reader& reader, const char* name);
  lmx::elmx_error marshal(lmx::c_xml_writer& writer, const char* name) const;

 private:
  // Version and its flag change together in set_Version; the list flag changes only through the
  // mutable getter, assignment or copying.
  std::string m_Version;
  bool m_VersionSet = false;
  c_Workarounds m_Workarounds;
  bool m_WorkaroundsSet = false;
};

// A document holding whichever of the three elements stands at its root.
class c_WorkaroundsRegistry_2 {
 public:
  // getchosen casts the runtime's choice number straight to this enum, so the numbers here have to
  // match the order the choice holds its members in; e_none stands for nothing held.
  enum elmx_chosen { e_Workaround = 0, e_Workarounds = 1, e_WorkaroundsRegistry = 2, e_none = 3 };

  c_WorkaroundsRegistry_2();
  // Each loading constructor reports its result through the error pointer rather than by throwing.
  c_WorkaroundsRegistry_2(const char* file_name, lmx::elmx_error* error);
  c_WorkaroundsRegistry_2(const char* data, std::size_t length, lmx::elmx_error* error);
  c_WorkaroundsRegistry_2(const std::string& text, lmx::elmx_error* error);
  c_WorkaroundsRegistry_2(const c_WorkaroundsRegistry_2& other) = default;
  c_WorkaroundsRegistry_2& operator=(const c_WorkaroundsRegistry_2& other) = default;
  virtual ~c_WorkaroundsRegistry_2() = default;

  elmx_chosen getchosen() const { return static_cast<elmx_chosen>(m_Choice.get_choice()); }
  const c_Workaround& get_Workaround() const;
  c_Workaround& get_Workaround();
  const c_Workarounds& get_Workarounds() const;
  c_Workarounds& get_Workarounds();
  const c_WorkaroundsRegistry& get_WorkaroundsRegistry() const;
  c_WorkaroundsRegistry& get_WorkaroundsRegistry();
  c_Workaround& assign_Workaround(const c_Workaround& value);
  c_Workarounds& assign_Workarounds(const c_Workarounds& value);
  c_WorkaroundsRegistry& assign_WorkaroundsRegistry(const c_WorkaroundsRegistry& value);
  void release_choice() { m_Choice.release(); }
  // Whether the reader stands on one of the three elements.
  bool is_member(const lmx::c_xml_reader& reader) const { return m_Choice.lookup(reader) >= 0; }
  // Complete only when one of the three elements is held; a default-constructed document fails.
  bool is_occurs_ok() const { return m_Choice.held() != nullptr; }

  void swap(c_WorkaroundsRegistry_2& other) { m_Choice.swap(other.m_Choice); }
  // Swapping with a fresh document releases whatever element was held.
  void reset() { c_WorkaroundsRegistry_2 fresh; swap(fresh); }
  static const char* ns_map() { return ""; }

  // Both overloads hand this object to the runtime's unmarshal helpers, which drive the
  // reader-based unmarshal declared below.
  lmx::elmx_error unmarshal(const char* file_name) { return lmx::unmarshal(this, file_name); }
  lmx::elmx_error unmarshal(const char* data, std::size_t length) { return lmx::unmarshal(this, data, length); }
  LMX_STRING_UNMARSHAL
  lmx::elmx_error unmarshal(lmx::c_xml_reader& reader);
  lmx::elmx_error marshal(std::ostream& os) const;
  lmx::elmx_error marshal(const char* file_name) const { return lmx::marshal(*this, file_name); }
  lmx::elmx_error marshal(std::string* text) const { return lmx::marshal(*this, text); }

 private:
  // The held element when it is of the given kind, else an empty element of that kind.
  template <class T>
  const T& held(elmx_chosen kind) const {
    // One empty object exists per element type and is shared by every document, so callers get a
    // valid reference even when another kind or nothing is held.
    static const T empty;
    return m_Choice.holds(kind) ? *static_cast<const T*>(m_Choice.held()) : empty;
  }

  // Holds at most one of the three element kinds at a time; get_choice reports which.
  lmx::c_choice m_Choice;
};

}  // namespace vexaov
