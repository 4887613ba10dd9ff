// Finding the videos in a folder tree. The walk is lazy, so a collection of any size costs only
// the listings of the folders on the way down to the current one.
#pragma once

#include "platform/file_routines.hpp"
#include "platform/folder_handle.hpp"
#include "platform/name_rules.hpp"
#include "platform/subtitle_files.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vexlor::platform {

// Whether `path` names a folder, following links.
bool is_folder(const std::string& path);

// One step of a walk: a video file, or a folder that could not be read.
struct FoundFile {
    std::string path;
    // The listing of the video's folder, its subtitle files read in the same pass as its
    // entries, so that the subtitle test needs no second look at the folder. Shared by all
    // videos of the folder.
    std::shared_ptr<const FolderListing> listing;
    // The video's folder, open, where a handle could be had: the video is opened by its name in
    // it. Shared by all videos of the folder.
    std::shared_ptr<const FolderHandle> folder;
    // none for a video; otherwise why the folder at `path` could not be read.
    OpenError folder_error = OpenError::none;
};

// Walks the tree below `root` depth first. Each folder's entries come in byte order of their
// names, a subfolder's videos at the subfolder's place, so the order is the same on every run
// whatever order the file system lists them in. Links are followed, but never into a folder
// that is already being walked, so a link back up the tree cannot loop.
class FolderWalk {
public:
    explicit FolderWalk(std::string root);

    // The next video file or unreadable folder; false when the walk is over.
    bool next(FoundFile& found);

private:
    struct Entry {
        std::string name;
        bool is_folder = false;
    };
    struct Frame {
        std::string prefix; // the folder's path with a trailing separator
        std::vector<Entry> entries;
        std::size_t next = 0;
        std::shared_ptr<const FolderListing> listing;
        std::shared_ptr<const FolderHandle> handle;
        // Which folder it is: device and inode, or on Windows volume serial and file index.
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
    };

    // Reads the folder at `path` onto the stack. False, with `found` describing the refusal,
    // when it cannot be read; true, pushing nothing, when it is already being walked.
    // Each system's own: its folder listing and its way of knowing one folder from another.
    bool enter(const std::string& path, FoundFile& found);
    // Whether the folder so identified is on the stack already.
    bool being_walked(std::uint64_t device, std::uint64_t inode) const;
    // Puts the folder's entries in byte order of their names and the folder on the stack.
    void push(Frame frame);

    std::string m_root;
    bool m_root_pending = true;
    std::vector<Frame> m_stack;
};

} // namespace vexlor::platform
