// A FUSE pass-through that answers every file operation after a fixed delay, as a school's file
// server over Wi-Fi does: the slow-share benchmark reads a class through it.
//
//   slowfs SOURCE MOUNTPOINT [-o delay_ms=5] [FUSE options such as -f]
//
// Every operation waits delay_ms (5 by default) and then does the same on SOURCE. Operations run
// in many threads at once (up to 64: libfuse's own default is 10), as a real file server serves
// many requests, so that many reads in flight take the delay once, not once each. A listing
// carries each entry's size and times, as a file server's does.
#define FUSE_USE_VERSION 312

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fuse.h>
#include <fuse_lowlevel.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// How many operations the server answers at once.
constexpr unsigned kServed = 64;

struct SlowFs {
    int root = -1; // the source folder
    int delayMs = 5;
};
SlowFs g_fs;

void Wait(void)
{
    const timespec delay { g_fs.delayMs / 1000, static_cast<long>(g_fs.delayMs % 1000) * 1000000L };
    nanosleep(&delay, nullptr);
}

// A FUSE path ("/a/b") relative to the source folder.
const char* In(const char* path) { return path[1] == '\0' ? "." : path + 1; }

int Result(int r) { return r < 0 ? -errno : r; }

int SlowGetattr(const char* path, struct stat* st, struct fuse_file_info* fi)
{
    Wait();
    if (fi != nullptr)
        return Result(fstat(static_cast<int>(fi->fh), st));
    return Result(fstatat(g_fs.root, In(path), st, AT_SYMLINK_NOFOLLOW));
}

int SlowReadlink(const char* path, char* buffer, size_t size)
{
    Wait();
    const ssize_t n = readlinkat(g_fs.root, In(path), buffer, size - 1);
    if (n < 0)
        return -errno;
    buffer[n] = '\0';
    return 0;
}

int SlowReaddir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t offset, struct fuse_file_info* fi,
    enum fuse_readdir_flags flags)
{
    (void)fi;
    Wait();
    const int fd = openat(g_fs.root, In(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    DIR* dir = fdopendir(fd);
    if (dir == nullptr) {
        close(fd);
        return -errno;
    }
    // A part of the listing a request, each entry with the place of the next, as a file server
    // lists; each entry with its size and times (SMB's, SFTP's, NFS's READDIRPLUS), which the
    // client keeps as long as it keeps a look at a file. (Given all at once, with no places, libfuse
    // would hand the kernel the sizes without the files they are of.)
    if (offset != 0)
        seekdir(dir, offset);
    const bool plus = (flags & FUSE_READDIR_PLUS) != 0;
    for (struct dirent* entry; (entry = readdir(dir)) != nullptr;) {
        struct stat st { };
        st.st_ino = entry->d_ino;
        st.st_mode = static_cast<mode_t>(DTTOIF(entry->d_type));
        const bool told = plus && fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0;
        if (fill(buffer, entry->d_name, &st, entry->d_off,
                told ? FUSE_FILL_DIR_PLUS : static_cast<fuse_fill_dir_flags>(0))
            != 0)
            break;
    }
    closedir(dir);
    return 0;
}

int SlowMkdir(const char* path, mode_t mode)
{
    Wait();
    return Result(mkdirat(g_fs.root, In(path), mode));
}

int SlowUnlink(const char* path)
{
    Wait();
    return Result(unlinkat(g_fs.root, In(path), 0));
}

int SlowRmdir(const char* path)
{
    Wait();
    return Result(unlinkat(g_fs.root, In(path), AT_REMOVEDIR));
}

int SlowSymlink(const char* target, const char* path)
{
    Wait();
    return Result(symlinkat(target, g_fs.root, In(path)));
}

int SlowRename(const char* from, const char* to, unsigned int flags)
{
    Wait();
    return Result(renameat2(g_fs.root, In(from), g_fs.root, In(to), flags));
}

int SlowLink(const char* from, const char* to)
{
    Wait();
    return Result(linkat(g_fs.root, In(from), g_fs.root, In(to), 0));
}

int SlowChmod(const char* path, mode_t mode, struct fuse_file_info* fi)
{
    Wait();
    if (fi != nullptr)
        return Result(fchmod(static_cast<int>(fi->fh), mode));
    return Result(fchmodat(g_fs.root, In(path), mode, 0));
}

int SlowTruncate(const char* path, off_t size, struct fuse_file_info* fi)
{
    Wait();
    if (fi != nullptr)
        return Result(ftruncate(static_cast<int>(fi->fh), size));
    const int fd = openat(g_fs.root, In(path), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    const int r = Result(ftruncate(fd, size));
    close(fd);
    return r;
}

int SlowUtimens(const char* path, const struct timespec times[2], struct fuse_file_info* fi)
{
    Wait();
    if (fi != nullptr)
        return Result(futimens(static_cast<int>(fi->fh), times));
    return Result(utimensat(g_fs.root, In(path), times, AT_SYMLINK_NOFOLLOW));
}

int SlowOpen(const char* path, struct fuse_file_info* fi)
{
    Wait();
    const int fd = openat(g_fs.root, In(path), fi->flags | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    fi->fh = static_cast<uint64_t>(fd);
    return 0;
}

int SlowCreate(const char* path, mode_t mode, struct fuse_file_info* fi)
{
    Wait();
    const int fd = openat(g_fs.root, In(path), fi->flags | O_CREAT | O_CLOEXEC, mode);
    if (fd < 0)
        return -errno;
    fi->fh = static_cast<uint64_t>(fd);
    return 0;
}

int SlowRead(const char* path, char* buffer, size_t size, off_t offset, struct fuse_file_info* fi)
{
    (void)path;
    Wait();
    const ssize_t n = pread(static_cast<int>(fi->fh), buffer, size, offset);
    return n < 0 ? -errno : static_cast<int>(n);
}

int SlowWrite(const char* path, const char* buffer, size_t size, off_t offset, struct fuse_file_info* fi)
{
    (void)path;
    Wait();
    const ssize_t n = pwrite(static_cast<int>(fi->fh), buffer, size, offset);
    return n < 0 ? -errno : static_cast<int>(n);
}

int SlowStatfs(const char* path, struct statvfs* st)
{
    (void)path;
    Wait();
    return Result(fstatvfs(g_fs.root, st));
}

int SlowRelease(const char* path, struct fuse_file_info* fi)
{
    (void)path;
    close(static_cast<int>(fi->fh)); // no wait: the kernel does not wait for it either
    return 0;
}

int SlowFsync(const char* path, int dataOnly, struct fuse_file_info* fi)
{
    (void)path;
    Wait();
    return Result(dataOnly ? fdatasync(static_cast<int>(fi->fh)) : fsync(static_cast<int>(fi->fh)));
}

void* SlowInit(struct fuse_conn_info* conn, struct fuse_config* config)
{
    // Every listing with the entries' sizes and times, and many reads at once: the kernel's own
    // limit of 12 reads in the background would make the share answer a dozen at a time.
    conn->want |= FUSE_CAP_READDIRPLUS | FUSE_CAP_PARALLEL_DIROPS;
    conn->want &= ~FUSE_CAP_READDIRPLUS_AUTO;
    conn->max_background = kServed;
    conn->congestion_threshold = kServed * 3 / 4;
    // As a network client: what it was told of a file it checks again, a second at most.
    config->use_ino = 1;
    config->entry_timeout = 1;
    config->attr_timeout = 1;
    config->negative_timeout = 0;
    return nullptr;
}

fuse_operations Operations()
{
    fuse_operations operations {};
    operations.getattr = SlowGetattr;
    operations.readlink = SlowReadlink;
    operations.mkdir = SlowMkdir;
    operations.unlink = SlowUnlink;
    operations.rmdir = SlowRmdir;
    operations.symlink = SlowSymlink;
    operations.rename = SlowRename;
    operations.link = SlowLink;
    operations.chmod = SlowChmod;
    operations.truncate = SlowTruncate;
    operations.open = SlowOpen;
    operations.read = SlowRead;
    operations.write = SlowWrite;
    operations.statfs = SlowStatfs;
    operations.release = SlowRelease;
    operations.fsync = SlowFsync;
    operations.readdir = SlowReaddir;
    operations.init = SlowInit;
    operations.create = SlowCreate;
    operations.utimens = SlowUtimens;
    return operations;
}

const fuse_opt kOptions[] = {
    { "delay_ms=%d", offsetof(SlowFs, delayMs), 0 },
    FUSE_OPT_END,
};

const char* g_source = nullptr;

int TakeSource(void* data, const char* arg, int key, struct fuse_args* args)
{
    (void)data;
    (void)args;
    if (key == FUSE_OPT_KEY_NONOPT && g_source == nullptr) {
        g_source = arg;
        return 0; // not FUSE's: the next one is the mount point
    }
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    struct fuse_args args = FUSE_ARGS_INIT(argc, argv);
    if (fuse_opt_parse(&args, &g_fs, kOptions, TakeSource) != 0 || g_source == nullptr) {
        fprintf(stderr, "usage: slowfs SOURCE MOUNTPOINT [-o delay_ms=5] [FUSE options]\n");
        return 2;
    }
    g_fs.root = open(g_source, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (g_fs.root < 0) {
        perror(g_source);
        return 1;
    }
    // fuse_main() as libfuse writes it, with the server's many threads.
    struct fuse_cmdline_opts opts { };
    if (fuse_parse_cmdline(&args, &opts) != 0 || opts.mountpoint == nullptr) {
        fprintf(stderr, "usage: slowfs SOURCE MOUNTPOINT [-o delay_ms=5] [FUSE options]\n");
        return 2;
    }
    const fuse_operations operations = Operations();
    struct fuse* fuse = fuse_new(&args, &operations, sizeof operations, nullptr);
    int status = 1;
    if (fuse != nullptr && fuse_mount(fuse, opts.mountpoint) == 0) {
        if (fuse_daemonize(opts.foreground) == 0 && fuse_set_signal_handlers(fuse_get_session(fuse)) == 0) {
            struct fuse_loop_config* config = fuse_loop_cfg_create();
            fuse_loop_cfg_set_max_threads(config, kServed);
            fuse_loop_cfg_set_idle_threads(config, kServed);
            fuse_loop_cfg_set_clone_fd(config, static_cast<unsigned>(opts.clone_fd));
            status = opts.singlethread ? fuse_loop(fuse) : fuse_loop_mt(fuse, config);
            fuse_loop_cfg_destroy(config);
            fuse_remove_signal_handlers(fuse_get_session(fuse));
        }
        fuse_unmount(fuse);
    }
    if (fuse != nullptr)
        fuse_destroy(fuse);
    free(opts.mountpoint);
    fuse_opt_free_args(&args);
    return status == 0 ? 0 : 1;
}
