// The node operations of the generation-6 file system over the in-memory tables: finding,
// creating, replacing and deleting files and directories, and handing units and entries
// between the free lists and the nodes. Pure: they change the tables and set the dirty flags.
// Every walk is bounded by the table sizes; a broken link or a loop fails the operation with
// Tables::fault set and nothing changed.
// Example: KDX6_FILE_OP op{.UnitCount = 2, .FileName = "X", .DirPath = "A\\B"};
//          KDX6_Create_file(t, op, 2).ok
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/fs6/fs6_tables.h"

namespace kadexa::fs6 {

// A create or replace request.
struct KDX6_FILE_OP {
    std::uint16_t ParentID = 0;
    std::uint16_t UnitCount = 0;
    std::string FileName;  // at most 128 bytes are kept
    std::string DirPath;   // levels separated by "\\"; empty = the root
    std::uint8_t TypeByte = 0;
    std::uint8_t Hidden = 0;
    std::uint32_t VersionNo = 0;
    std::uint32_t SpareWord = 0;
    std::uint16_t SourceSector = 0;
    std::int32_t ExistingID = 0;
    std::uint8_t NodeKind = 1;  // 2 = directory, else a file
    std::uint8_t ExistPolicy = 0;
    std::uint8_t SourceKind = 0;
    std::string SourceFile;
    std::array<std::uint32_t, 2> SourceOffset{};
    std::uint64_t SourceLength = UINT64_MAX;  // bytes of the data in SourceFile
};

// What KDX6_Create_file did to the node named by the request.
enum class FileAction { none, created, replaced, left };

struct CreateOutcome {
    bool ok = false;
    std::uint32_t id = 0;  // the node created, replaced or left unchanged
    FileAction action = FileAction::none;
    explicit operator bool() const { return ok; }
};

// Why a delete did not happen.
enum class Deleted { ok, not_found, free_node, root_node, dir_not_empty, corrupt };

// The information box of a refused delete (empty for ok, not_found and corrupt).
std::string delete_refusal_text(Deleted why, std::uint32_t id);

// The child of parent with this name and kind (1 file, 2 directory), or 0.
std::uint32_t KDX6_find_FileDirectory(Tables& t, std::uint32_t parent, std::string_view name,
                                      int kind);

// A new file or directory node under op.ParentID, appended to its children; its units taken
// from the head of the free chain. 0 when there is no room or a link is broken.
std::uint32_t KDX6_NewAdd_Node(Tables& t, const KDX6_FILE_OP& op);

// The node of the last level of path, each level found or created as a directory; 0 when a
// level cannot be created (levels created before stay). An empty path is the root.
std::uint32_t KDX6_Create_Directory(Tables& t, std::string_view path, bool hidden);

// Creates or replaces the file op.FileName in op.DirPath by op.ExistPolicy (0 leave, 1 add
// another, 2 replace, 3 replace if newer; above 3 fails). Edition 0 always adds.
// Fills op.ParentID, op.ExistingID and op.NodeKind.
CreateOutcome KDX6_Create_file(Tables& t, KDX6_FILE_OP& op, int edition);

// Node op.ExistingID gets the request's contents and fresh units; its old units go back to
// the free chain first. It keeps its ID and its place among its siblings.
bool KDX6_Replace_file_byID(Tables& t, const KDX6_FILE_OP& op);

// Deletes a file or an empty directory; parents left empty go with it, up to the root.
Deleted KDX6_Delete_Node_By_ID(Tables& t, std::uint32_t id);

// Deletes the file found by directory path and name; a file in the root cannot be named so.
Deleted KDX6_Delete_Node_By_Name(Tables& t, std::string_view dir_path, std::string_view name);

// Pushes node id onto the free-entry list.
void KDX6_Reclaim_free_item_list(Tables& t, std::uint32_t id);

// Puts a file's units in front of the free chain; false (nothing changed) when its chain is
// broken. The node keeps its FirstUnit and UnitCount.
bool KDX6_Release_Alloc_Units(Tables& t, std::uint32_t id);

}  // namespace kadexa::fs6
