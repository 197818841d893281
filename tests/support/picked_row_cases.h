#pragma once

#include "core/database/scope_ticket.h"
#include "support/spin_until.h"

#include <gtest/gtest.h>

namespace brovan::test {

// A screen that holds a row's local id until the user confirms acts on that row alone,
// and only while the file it was listed from is open. With `picked` picked, `act` is
// pressed on it after that file was put away (a switch, a reset), twice (the second
// press comes with no new pick), and then on `other`: none changes a row as `state`
// reads it. Picked again and pressed on it, `picked` changes and `other` stays.
template <class Pick, class Act, class State>
void expectOnlyThePickedRowActedOn(Pick pick, Act act, State state, qint64 picked, qint64 other)
{
    const auto pickedBefore = state(picked);
    const auto otherBefore = state(other);
    pick(picked);
    ScopeTicket::endScope();
    act(picked);
    act(picked);
    pick(picked);
    act(other);
    spinUntil([] { return false; }, 100);
    EXPECT_EQ(state(picked), pickedBefore) << "acted on after its file was put away";
    EXPECT_EQ(state(other), otherBefore) << "acted on a row that was not picked";

    pick(picked);
    act(picked);
    EXPECT_TRUE(spinUntil([&] { return state(picked) != pickedBefore; })) << "the picked row is acted on";
    EXPECT_EQ(state(other), otherBefore);
}

} // namespace brovan::test
