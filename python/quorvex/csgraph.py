"""scipy.sparse.csgraph's connected_components and dijkstra on the library.

Same signatures, argument handling, output shapes and dtypes. The input is
read as csgraph reads it and converted to what the library's exports take;
where no conversion gives csgraph's answer, ValueError says why instead of
answering differently. Each function's docstring lists its differences.
SciPy is needed only for scipy.sparse input.
"""

from __future__ import annotations

import sys
from typing import Optional, Union

import numpy as np
from numpy.typing import ArrayLike

from . import _csr, _graph_reading as reading, _sparse_graph
from . import _validate as check
from ._threads import checked_n_jobs
from .graph import NO_PREDECESSOR, _dense_paths, numbered_components

__all__ = ["connected_components", "dijkstra"]


def _connection(connection):
    if not isinstance(connection, str) or connection.lower() not in ("weak", "strong"):
        raise ValueError(f"connection must be 'weak' or 'strong', got {connection!r}")
    return connection.lower()


def connected_components(csgraph: ArrayLike, directed: bool = True, connection: str = "weak",
                         return_labels: bool = True) -> Union[int, tuple]:
    """The connected components of a graph, as scipy.sparse.csgraph's function.

    Parameters
    ----------
    csgraph : array_like, masked array or scipy.sparse matrix, shape (n, n)
        A dense array (an entry is an edge unless it is within 1e-8 of 0,
        NaN or infinite, as csgraph reads it), a masked array (every
        unmasked entry is an edge) or a scipy.sparse matrix of any format
        (every stored entry is an edge, explicit zeros, NaN and infinities
        included).
    directed : bool, default True
    connection : {"weak", "strong"}, default "weak"
        "strong" only with ``directed=False``, where it is the weak one.
    return_labels : bool, default True

    Returns
    -------
    n_components : int
    labels : numpy.ndarray of int32, shape (n,)
        With ``return_labels``: 0 .. n_components - 1 in the order of each
        component's smallest node, which is csgraph's numbering.

    Raises
    ------
    ValueError
        For ``connection="strong"`` with ``directed=True``, a graph that is
        not square or not real, more than 2**31 - 1 nodes or edges.

    Notes
    -----
    Weak components (``connection="weak"``, or ``directed=False`` with
    either connection) come from the library's weakComponentsSparse on the
    edges as compressed rows (a stored zero handed over as 1.0, since the
    library reads 0.0 as no edge): O(n + m) time for m edges, plus the
    O(n**2) scan of a dense input.

    Differences from ``scipy.sparse.csgraph.connected_components``:

    - ``connection="strong"`` with ``directed=True`` raises ValueError: the
      library has no strong components;
    - nested lists and other array-likes are accepted as dense input (SciPy
      needs an array);
    - at most 2**31 - 1 nodes and 2**31 - 1 edges.

    Examples
    --------
    >>> import numpy as np
    >>> from quorvex.csgraph import connected_components
    >>> connected_components(np.array([[0, 1, 0], [0, 0, 0], [0, 0, 0]]))
    (2, array([0, 0, 1], dtype=int32))
    """
    connection = _connection(connection)
    if connection == "strong" and directed:
        raise ValueError("connection='strong' with directed=True is not offered: the library "
                         "labels weak components only (directed=False, or connection='weak', "
                         "gives those)")
    edges, _ = reading.edges("csgraph", csgraph)
    if edges.values.size and not np.all(edges.values != 0):
        # A stored zero is an edge here; the library reads 0.0 as none.
        edges = _csr.Rows(edges.row_start, edges.columns,
                          np.where(edges.values == 0, 1.0, edges.values), edges.n)
    count, labels = numbered_components(_sparse_graph.weak_components(edges))
    return (count, labels) if return_labels else count


def _path_graph(csgraph, directed, unweighted):
    """(canonical rows, None) of the edges dijkstra follows, or (None, the
    dense matrix of their lengths) for a dense input with enough edges that
    the dense export is the faster; the library reads both alike."""
    if check.is_sparse(csgraph) or np.ma.isMaskedArray(csgraph):
        return _path_edges(reading.edges("csgraph", csgraph, smallest_duplicate=True)[0],
                           directed, unweighted), None
    array, edge = reading.dense_edges("csgraph", csgraph)
    n = array.shape[0]
    if reading.prefer_dense(n, np.count_nonzero(edge)):
        return None, _dense_lengths(array, edge, directed, unweighted)
    return _path_edges(reading.rows_of_cells(edge, array), directed, unweighted), None


def _dense_lengths(array, edge, directed, unweighted):
    """The n x n float64 lengths of the edges, 0.0 elsewhere. A dense input's
    edges are finite and non-zero, so only negative ones are refused."""
    if unweighted:
        lengths = edge.astype(np.float64)
    else:
        _refuse_unfollowable(array[edge])
        lengths = np.where(edge, array, 0.0).astype(np.float64, copy=False)
    if not directed:
        # Where one direction only is an edge the other cell holds 0.0, so
        # the sum is that edge's length exactly; where both are, the smaller
        # replaces it. Two n x n temporaries at a time.
        both = edge & edge.T
        symmetric = lengths + lengths.T
        np.minimum(lengths, lengths.T, out=symmetric, where=both)
        lengths = symmetric
    return check.for_library(lengths, np.float64)


def _path_edges(edges, directed, unweighted):
    """The edges dijkstra follows, as canonical rows the library reads alike."""
    values = edges.values
    if unweighted:
        values = np.ones(values.size)
    else:
        _refuse_unfollowable(values)
    edges = _csr.Rows(edges.row_start, edges.columns, values, edges.n)
    return edges if directed else _both_ways(edges)


def _both_ways(edges):
    """Every edge in both directions; a pair stored both ways keeps the
    smaller length, as csgraph does.

    NaN entries go first: the library never follows one and leaves them out
    of its largest length, and csgraph takes the other direction of a pair
    with one NaN. The rest are positive.
    """
    n = edges.n
    kept = ~np.isnan(edges.values)
    if not kept.all():
        rows = np.repeat(np.arange(n, dtype=np.int64), np.diff(edges.row_start))[kept]
        edges = _csr.Rows(_csr.row_offsets(rows, n), edges.columns[kept], edges.values[kept], n)
    sparse = sys.modules.get("scipy.sparse")
    if sparse is not None:
        return _merged_with_scipy(sparse, edges)
    rows = np.repeat(np.arange(n, dtype=np.int64), np.diff(edges.row_start))
    columns, values = edges.columns.astype(np.int64), edges.values
    # Dense and masked input, without SciPy: the entries, then the same in
    # column order (the transpose's rows), two sorted runs that a stable
    # sort merges.
    by_column = np.argsort(columns, kind="stable")
    return _csr.from_entries(np.concatenate([rows, columns[by_column]]),
                             np.concatenate([columns, rows[by_column]]),
                             np.concatenate([values, values[by_column]]), n)


def _merged_with_scipy(sparse, edges):
    n = edges.n
    forward = sparse.csr_array((edges.values, edges.columns, edges.row_start), shape=(n, n))
    backward = forward.T.tocsr()
    if (np.array_equal(forward.indptr, backward.indptr)
            and np.array_equal(forward.indices, backward.indices)
            and np.array_equal(forward.data, backward.data)):
        return edges            # symmetric already, as a neighbour graph is

    def pattern(m):
        return sparse.csr_array((np.ones(m.nnz), m.indices, m.indptr), shape=(n, n))

    # Three parts on disjoint cells, so that adding them is exact: the cells
    # stored one way only, each way, and the smaller length of those stored
    # both ways (every length is positive, so no part holds a zero).
    only_forward = forward - forward.multiply(pattern(backward))
    only_backward = backward - backward.multiply(pattern(forward))
    both = forward.minimum(backward)
    return _csr.canonical_rows("csgraph", only_forward + only_backward + both)


def _refuse_unfollowable(values):
    # NaN lengths pass: neither side ever follows one.
    if values.size == 0 or np.all(np.isnan(values)):
        return
    low = np.nanmin(values)
    if low < 0:
        raise ValueError("the graph has negative edge lengths: csgraph's dijkstra follows them "
                         "(and warns), the library's never does, so the distances would "
                         "differ; use csgraph's johnson or bellman_ford, or unweighted=True")
    if low == 0:
        raise ValueError("the graph stores edges of length 0: csgraph's dijkstra follows them, "
                         "the library reads a 0.0 as no edge; remove them with "
                         "eliminate_zeros(), store a positive length, or use unweighted=True")
    if np.isposinf(values).any():
        raise ValueError("the graph stores edges of infinite length: csgraph's dijkstra gives "
                         "predecessors through them to nodes it reports unreached, which the "
                         "library cannot; remove them first")


def _sources(indices, n):
    """(flat 0-based sources, shape of the indices or None for all nodes)."""
    if indices is None:
        return np.arange(n, dtype=np.int64), None
    array = np.asarray(indices)
    if array.dtype.kind == "f":
        if not np.all(np.isfinite(array)) or not np.all(array == np.trunc(array)):
            raise ValueError("indices must hold whole node numbers, found a fractional or "
                             "non-finite value")
    elif array.dtype.kind not in "iu":
        raise ValueError(f"indices must hold integer node numbers, got dtype {array.dtype}")
    flat = array.reshape(-1).astype(np.int64)
    if flat.size and (flat.min() < -n or flat.max() >= n):
        raise ValueError(f"indices out of range 0...{n - 1} (negative ones count from the "
                         f"end, as in csgraph)")
    return flat % max(n, 1), array.shape


def _closest_source(distances, predecessors, sources):
    """min_only: each node's nearest source; the first of equally near ones."""
    n = distances.shape[1]
    if sources.size == 0:
        unreached = np.full(n, NO_PREDECESSOR, dtype=np.int32)
        return np.full(n, np.inf), unreached, unreached.copy()
    nearest = np.argmin(distances, axis=0)
    nodes = np.arange(n)
    best = distances[nearest, nodes]
    origin = sources[nearest].astype(np.int32)
    origin[np.isinf(best)] = NO_PREDECESSOR
    return best, predecessors[nearest, nodes], origin


def dijkstra(csgraph: ArrayLike, directed: bool = True, indices: Optional[ArrayLike] = None,
             return_predecessors: bool = False, unweighted: bool = False,
             limit: float = np.inf, min_only: bool = False, *,
             n_jobs: Optional[int] = None) -> Union[np.ndarray, tuple]:
    """Shortest paths by Dijkstra's method, as scipy.sparse.csgraph's function.

    Parameters
    ----------
    csgraph : array_like, masked array or scipy.sparse matrix, shape (n, n)
        Read as csgraph reads it: a dense array's entries within 1e-8 of 0,
        NaN and infinities are no edges; a masked array's unmasked entries
        and a sparse matrix's stored entries are edges (duplicates of a COO
        input summed, those of a non-canonical CSR or CSC input the
        smallest taken, as csgraph does).
    directed : bool, default True
        False follows every edge both ways, the smaller of the two stored
        lengths where both are.
    indices : int or array_like of int, optional
        None (every node), one node, or an array of any shape (negative
        numbers count from the end).
    return_predecessors : bool, default False
    unweighted : bool, default False
        Every edge has length 1.
    limit : float, default inf
        Nodes farther than it count as unreached.
    min_only : bool, default False
        The distance from the nearest of the sources, shape (n,), with
        predecessors and the int32 source of each node (-9999: none).
    n_jobs : int or None, default None
        Threads for the sources, one library call each, as joblib counts
        them: None is 1 (or the ``n_jobs`` of an active
        ``joblib.parallel_backend`` context), -1 every CPU, -2 all but one;
        never more than there are sources.

    Returns
    -------
    dist_matrix : numpy.ndarray of float64
        Shape ``indices.shape + (n,)`` ((n, n) for None), ``inf`` for nodes
        not reached or farther than ``limit``.
    predecessors : numpy.ndarray of int32
        With ``return_predecessors``; -9999 for none.
    sources : numpy.ndarray of int32
        With ``min_only`` and ``return_predecessors``.

    Raises
    ------
    ValueError
        Where csgraph's answer cannot be given (see Notes), for a graph that
        is not square or not real, indices out of range, fractional or
        boolean, a negative or NaN ``limit``, ``n_jobs=0``.

    Notes
    -----
    Every source is one run of the library's dijkstraSparse on the edges in
    compressed rows, O((n + m) log n) for m edges, or of the dense dijkstra,
    O(n**2), on a dense input of which more than half the cells are edges
    (read as a dense matrix, without compressed rows). ``min_only`` keeps
    every source's row before the minimum.

    Differences from ``scipy.sparse.csgraph.dijkstra``:

    - negative lengths raise ValueError (csgraph follows them and warns);
      so do stored zeros (csgraph follows zero-length edges, the library
      reads 0.0 as no edge) and stored infinite lengths (csgraph gives
      predecessors to nodes it reports unreached), unless ``unweighted``;
    - among equal-length paths the library keeps the first found, csgraph
      may keep another: predecessors, and with ``min_only`` the sources, can
      differ on ties, and nothing in the input can tell; distances do not;
    - ``min_only`` is a run per source and an elementwise minimum (ties go
      to the first source in ``indices``), not one run from all sources;
      ``min_only`` with ``indices=None`` gives zeros (SciPy 1.10 fails);
    - fractional and boolean ``indices`` raise ValueError (csgraph
      truncates fractions and reads True as node 1);
    - ``n_jobs`` is an extra keyword;
    - at most 2**31 - 1 nodes and 2**31 - 1 edges.

    Examples
    --------
    >>> import numpy as np
    >>> from quorvex.csgraph import dijkstra
    >>> g = np.array([[0, 1, 4], [0, 0, 2], [0, 0, 0]])
    >>> dijkstra(g, indices=0, return_predecessors=True)
    (array([0., 1., 3.]), array([-9999,     0,     1], dtype=int32))
    >>> dijkstra(g, directed=False, indices=[[2]])
    array([[[3., 2., 0.]]])
    """
    n_jobs = checked_n_jobs(n_jobs)
    limit = check.real("limit", limit, allow_nan=False)
    if limit < 0:
        raise ValueError("limit must be >= 0")
    edges, lengths = _path_graph(csgraph, bool(directed), bool(unweighted))
    n = edges.n if lengths is None else lengths.shape[0]
    sources, shape = _sources(indices, n)
    if lengths is None:
        paths = _sparse_graph.paths(edges, sources, n_jobs)
    else:
        paths = _dense_paths(lengths, n, sources, n_jobs)
    distances = paths[:, :n].copy()
    predecessors = paths[:, n:2 * n].astype(np.int32)
    predecessors -= 1
    none = predecessors < 0
    none[np.arange(sources.size), sources] = False
    distances[none | (distances > limit)] = np.inf
    predecessors[np.isinf(distances) | (predecessors < 0)] = NO_PREDECESSOR
    if min_only:
        distances, predecessors, origin = _closest_source(distances, predecessors, sources)
        return (distances, predecessors, origin) if return_predecessors else distances
    out_shape = (n, n) if shape is None else shape + (n,)
    distances = distances.reshape(out_shape)
    if return_predecessors:
        return distances, predecessors.reshape(out_shape)
    return distances
