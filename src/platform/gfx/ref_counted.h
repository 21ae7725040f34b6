#pragma once
// Reference counting for the software devices' objects: a count that deletes the object
// when it reaches zero, a tally of the live objects of one device family (so a test can
// see that a stop released everything), and a holder that releases for its owner.

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

namespace qv::plat::gfx {

// The live objects of one device family and how many were ever made.
class ObjectTally {
public:
    int64_t live() const { return live_.load(); }
    uint64_t made() const { return made_.load(); }
    void born() { ++live_, ++made_; }
    void died() { --live_; }

private:
    std::atomic<int64_t> live_{0};
    std::atomic<uint64_t> made_{0};
};

// An object that starts with one reference, its maker's.
class RefCounted {
public:
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

    uint32_t addRef() { return ++count_; }
    // Gives up one reference; the object is gone when the answer is 0.
    uint32_t release()
    {
        const uint32_t left = --count_;
        if (left == 0)
            delete this;
        return left;
    }
    uint32_t refCount() const { return count_.load(); }
    const std::shared_ptr<ObjectTally>& tally() const { return tally_; }

protected:
    explicit RefCounted(std::shared_ptr<ObjectTally> tally) : tally_(std::move(tally))
    {
        if (tally_)
            tally_->born();
    }
    virtual ~RefCounted()
    {
        if (tally_)
            tally_->died();
    }

private:
    std::atomic<uint32_t> count_{1};
    std::shared_ptr<ObjectTally> tally_;
};

// Holds one reference: taken over from a maker, or added when copied from another holder.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    // Takes over the maker's reference.
    static Ref adopt(T* object)
    {
        Ref ref;
        ref.object_ = object;
        return ref;
    }
    // Adds a reference of its own.
    static Ref share(T* object)
    {
        if (object)
            object->addRef();
        return adopt(object);
    }
    Ref(const Ref& other) : object_(other.object_)
    {
        if (object_)
            object_->addRef();
    }
    template <class U>
    Ref(const Ref<U>& other) : object_(other.get())
    {
        if (object_)
            object_->addRef();
    }
    Ref(Ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    Ref& operator=(Ref other) noexcept
    {
        std::swap(object_, other.object_);
        return *this;
    }
    ~Ref() { reset(); }

    void reset()
    {
        if (T* object = std::exchange(object_, nullptr))
            object->release();
    }
    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    bool operator==(const Ref& other) const { return object_ == other.object_; }

private:
    T* object_ = nullptr;
};

} // namespace qv::plat::gfx
