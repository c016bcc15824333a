/*
 * Replaces the two program group operations with counters in the shared GroupCalls, which tests
 * reset and then read.
 */
#include "program_group_fake.h"

#include "kestrim.h"

namespace utility_test {
ProgramGroupCalls GroupCalls;
}

int kestrim::RecreateProgramGroup() {
    ++utility_test::GroupCalls.recreated;
    return 0;
}

int kestrim::DeleteProgramGroup() {
    ++utility_test::GroupCalls.deleted;
    return utility_test::GroupCalls.delete_answer;
}
