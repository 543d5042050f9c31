// A callable passed down for the length of one call, without copying it or allocating: what a
// reader hands each value it meets to.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace skinledger {

template <class Signature> class FunctionRef;

template <class Result, class... Args> class FunctionRef<Result(Args...)> {
public:
    // The callable must outlive every call through this reference: a lambda written as the
    // argument of the call that uses it does.
    template <class Callable>
    requires(!std::is_same_v<std::remove_cvref_t<Callable>, FunctionRef> &&
             std::is_invocable_r_v<Result, Callable&, Args...>) FunctionRef(Callable&& callable)
    noexcept
        : object(const_cast<void*>(static_cast<const void*>(std::addressof(callable)))),
          call([](void* target, Args... args) -> Result {
              return (*static_cast<std::remove_reference_t<Callable>*>(target))(
                  std::forward<Args>(args)...);
          }) {}

    Result operator()(Args... args) const { return call(object, std::forward<Args>(args)...); }

private:
    void* object;
    Result (*call)(void*, Args...);
};

} // namespace skinledger
