#include "HeldFolder.h"

#include "FileSystem.h"

#include <cerrno>
#include <map>
#include <mutex>
#include <utility>

namespace twinlace {

namespace fs = std::filesystem;

struct THeldFolder::TOpened {
    std::intptr_t handle;
    ~TOpened() { platform::CloseFolder(handle); }
};

// The folders held now in one run, by spelling. A holder stays while anyone
// holds it, so a path made through its handle is good for as long as its
// caller holds it.
struct THeldFolders {
    std::mutex mutex;
    std::map<fs::path::string_type, std::weak_ptr<THeldFolder>> bySpelling;
};

namespace {

thread_local std::shared_ptr<THeldFolders> currentScope;

}  // namespace

TFolderScope::TFolderScope() : TFolderScope(std::make_shared<THeldFolders>()) {}

TFolderScope::TFolderScope(std::shared_ptr<THeldFolders> joined) : before_(std::exchange(currentScope, std::move(joined))) {}

TFolderScope::~TFolderScope() {
    currentScope = std::move(before_);
}

std::shared_ptr<THeldFolders> TFolderScope::Current() {
    return currentScope;
}

std::shared_ptr<THeldFolder> THeldFolder::Hold(const fs::path& folder, bool followLink, std::error_code& error) {
    error.clear();
    const std::shared_ptr<THeldFolders> scope = currentScope;
    THeldFolders alone;  // outside every run: held, but no path goes through it
    auto& held = scope ? *scope : alone;
    std::shared_ptr<THeldFolder> above;
    {
        std::lock_guard lock(held.mutex);
        const auto found = held.bySpelling.find(folder.native());
        if (found != held.bySpelling.end())
            if (auto holder = found->second.lock()) return holder;
        if (folder.has_filename())
            if (const auto parent = held.bySpelling.find(folder.parent_path().native()); parent != held.bySpelling.end())
                above = parent->second.lock();
    }
    // A folder under a held one is opened through it, so a swap above it is not followed either.
    const std::intptr_t handle = platform::OpenFolder(PlaceOf(folder), followLink);
    if (handle == -1) {
        error = {errno, std::generic_category()};
        return nullptr;
    }
    std::unique_ptr<TOpened> opened(new TOpened{handle});
    TFileIdentity identity;
    if (!platform::IdentityOfFolder(handle, identity)) {
        error = {errno, std::generic_category()};
        return nullptr;
    }
    std::shared_ptr<THeldFolder> holder(new THeldFolder(folder, std::move(opened), identity, std::move(above), scope));
    if (!scope) return holder;
    std::shared_ptr<THeldFolder> other;  // let go of after the lock, as its end takes the lock
    std::lock_guard lock(held.mutex);
    auto& slot = held.bySpelling[folder.native()];
    if ((other = slot.lock())) std::swap(other, holder);  // another thread held it meanwhile
    else slot = holder;
    return holder;
}

THeldFolder::THeldFolder(fs::path spelled, std::unique_ptr<TOpened> opened, TFileIdentity identity,
                         std::shared_ptr<THeldFolder> above, std::shared_ptr<THeldFolders> scope)
    : spelled_(std::move(spelled)), scope_(std::move(scope)), above_(std::move(above)), opened_(std::move(opened)),
      identity_(identity) {}

THeldFolder::~THeldFolder() {
    if (!scope_) return;
    auto& held = *scope_;
    std::lock_guard lock(held.mutex);
    const auto found = held.bySpelling.find(spelled_.native());
    if (found != held.bySpelling.end() && found->second.expired()) held.bySpelling.erase(found);
}

bool THeldFolder::StillThere() const {
    TFileIdentity now;
    return platform::IdentityOfPath(PlaceOf(spelled_), now) && now == identity_;
}

std::vector<TFolderEntry> THeldFolder::List(std::error_code& error) const {
    return platform::ListFolder(opened_->handle, spelled_, error);
}

std::intptr_t THeldFolder::Handle() const {
    return opened_->handle;
}

bool FolderIdentityAt(const fs::path& path, TFileIdentity& identity) {
    return platform::IdentityOfPath(PlaceOf(path), identity);
}

bool SameFile(const fs::path& first, const fs::path& second) {
    TFileIdentity one, other;
    return platform::IdentityOfPath(PlaceOf(first), one) && platform::IdentityOfPath(PlaceOf(second), other) && one == other;
}

TPlace PlaceOf(const fs::path& path) {
    if (!currentScope || !path.has_filename()) return {nullptr, path};
    auto& held = *currentScope;
    std::lock_guard lock(held.mutex);
    const auto found = held.bySpelling.find(path.parent_path().native());
    if (found == held.bySpelling.end()) return {nullptr, path};
    // A holder that is ending waits for the lock to leave the map; its place is its name then.
    std::shared_ptr<const THeldFolder> holder = found->second.lock();
    if (!holder) return {nullptr, path};
    return {std::move(holder), path.filename()};
}

TPlace FolderOf(const TPlace& place) {
    return {place.folder, place.name.has_parent_path() ? place.name.parent_path() : fs::path(".")};
}

TPlace Beside(const TPlace& place, const fs::path& other) {
    if (other.is_absolute()) return {nullptr, other};
    const TPlace folder = FolderOf(place);
    return {folder.folder, folder.name == "." ? other : folder.name / other};
}

fs::file_status StatusOf(const fs::path& path, bool followLink, std::error_code& error) {
    return platform::Status(PlaceOf(path), followLink, error);
}

}  // namespace twinlace
