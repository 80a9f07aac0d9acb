"""Component labelling and shortest paths on a dense adjacency matrix."""

import numpy as np

from . import _validate as check
from ._abi import doubles, int32_scalar, int32s
from ._loader import lib

METHODS = {"sweep": 1, "propagation": 0}


def components(adjacency, method="sweep"):
    """Label the connected components of an n x n adjacency matrix.

    An entry is an edge when it is not equal to 0.0 (NaN is an edge, -0.0 is
    not). A label is 1 + the position of the node that named its component;
    labels are not renumbered.

    ``method`` is ``"sweep"`` (the method for symmetric matrices; every
    component is labelled 1 + its smallest node position) or
    ``"propagation"`` (accepts any matrix; labels spread along the rows, so on
    an asymmetric matrix with a zero diagonal a node that no row lists keeps
    its own label).

    Returns an int32 array of n labels.

    >>> import numpy as np, quorvex
    >>> a = np.zeros((5, 5))
    >>> a[0, 1] = a[1, 0] = a[2, 3] = a[3, 2] = a[3, 4] = a[4, 3] = 1.0
    >>> quorvex.components(a)
    array([1, 1, 3, 3, 3], dtype=int32)
    >>> quorvex.components([[0, 0], [1, 0]], method="propagation")
    array([1, 2], dtype=int32)
    """
    if method not in METHODS:
        raise ValueError(f"method must be one of {sorted(METHODS)}, got {method!r}")
    matrix, n = check.square_matrix("adjacency", adjacency)
    labels = np.zeros(n, dtype=np.int32)
    if n == 0:
        return labels
    lib().getConnex(doubles(matrix), int32_scalar(n), int32_scalar(METHODS[method]), int32s(labels))
    return labels


def shortest_paths(weights, source, unreached=None):
    """Shortest paths from one node of a weighted directed graph.

    Entry (c, i) of the n x n matrix ``weights`` is the length of the edge
    from node c to node i; only entries > 0 are edges. ``source`` is a
    1-based node number.

    Returns ``(distances, predecessors, hops)``: float64 distances, int32
    predecessors as 1-based node numbers (0 for the source and for unreached
    nodes) and int32 edge counts along each path. An unreached node keeps the
    library's marker U = n * (largest entry) + 1 as its distance, or
    ``unreached`` when that is given (``np.inf``, say). Among equal-length
    paths the one found first is kept.

    >>> import numpy as np, quorvex
    >>> w = np.array([[0, 1, 4, 0], [0, 0, 2, 0], [0, 0, 0, 0], [1, 0, 0, 0]])
    >>> d, pred, hops = quorvex.shortest_paths(w, source=1)
    >>> d, pred, hops
    (array([ 0.,  1.,  3., 17.]), array([0, 1, 2, 0], dtype=int32), array([0, 1, 2, 0], dtype=int32))
    >>> quorvex.shortest_paths(w, source=1, unreached=np.inf)[0]
    array([ 0.,  1.,  3., inf])
    """
    matrix, n = check.square_matrix("weights", weights)
    source = check.integer("source", source)
    if not 1 <= source <= n:
        raise ValueError(f"source must be a 1-based node number in 1..{n}, got {source}")
    fill = None if unreached is None else check.real("unreached", unreached)
    paths = np.zeros(3 * n, dtype=np.float64)
    lib().dijkstra(doubles(matrix), int32_scalar(n), int32_scalar(source), doubles(paths))
    distances = paths[:n].copy()
    predecessors = paths[n:2 * n].astype(np.int32)
    hops = paths[2 * n:].astype(np.int32)
    if fill is not None:
        lost = predecessors == 0
        lost[source - 1] = False
        distances[lost] = fill
    return distances, predecessors, hops
