// The program-facing task calls: how many tasks run, which one is calling, whether a handle
// names one, and the yield to the others.
#include "win16/kernel.h"

#include "kernel/kernel.h"

UINT GetNumTasks() {
    const kernel::Kernel* k = kernel::current_kernel();
    return k ? static_cast<UINT>(k->tasks().all().size()) : 0;
}

HTASK GetCurrentTask() {
    const kernel::Task* task = kernel::current_task();
    return task ? task->handle : 0;
}

BOOL IsTask(HTASK task) {
    kernel::Kernel* k = kernel::current_kernel();
    return k && k->tasks().find_task(task) != nullptr;
}

void Yield() {
    kernel::Kernel* k = kernel::current_kernel();
    if (k && k->yielder())
        k->yielder()();
}
