// Component.h - the component base: name, loading/designing state and free notification.
#pragma once

#include <string>
#include <vector>

namespace Lexigraf {

enum TOperation { opInsert, opRemove };

// Components do not own each other here; links between them are raw pointers kept valid by free
// notification: a component that asked for it is told (opRemove) when the other one is destroyed.
class TComponent {
public:
    TComponent() = default;
    virtual ~TComponent();
    // Deleted so components can not be copied: others hold their addresses.
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    [[nodiscard]] const std::string& Name() const noexcept { return FName; }
    void SetName(std::string name) { FName = std::move(name); }

    // The component-state flags that matter to setters: being read from a stored design, design time.
    [[nodiscard]] bool Loading() const noexcept { return FLoading; }
    [[nodiscard]] bool Designing() const noexcept { return FDesigning; }
    void SetLoading(bool value) noexcept { FLoading = value; }
    void SetDesigning(bool value) noexcept { FDesigning = value; }
    // A property change shows at once only while designing, and not while the design is being read.
    [[nodiscard]] bool ChangesShowAtOnce() const noexcept { return FDesigning && !FLoading; }

    // Both sides are linked: whichever is destroyed first tells the other.
    void FreeNotification(TComponent* other);
    void RemoveFreeNotification(TComponent* other);

protected:
    virtual void Notification(TComponent* component, TOperation operation);

private:
    std::string FName;
    bool FLoading = false;
    bool FDesigning = false;
    std::vector<TComponent*> FFreeNotifies;
};

} // namespace Lexigraf
