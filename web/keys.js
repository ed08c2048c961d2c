// What each action of the plate's one key table does in the page, by the
// table's names ("help", "view", "trace-next" ...): each feature puts its
// own in, and the search view's key handler (searchview.js) calls them.
export const keyActions = {};
